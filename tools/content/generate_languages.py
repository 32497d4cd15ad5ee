#!/usr/bin/env python3
"""Writes the language files content/Resources/Data/Language/en-US.txt and de-DE.txt.

Both files hold the same keys: the fixed keys the code uses and the content keys of the tables
(role, gear and stage names). The files are committed; the build does not run this script.
"""
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "content", "Resources", "Data", "Language")

# key: (English, German)
FIXED = {
    "KEY.2832": ("Version", "Version"),
    "KEY.PatchNotesTitle": ("What's new", "Neuigkeiten"),
    "KEY.PatchNotesDoNotShow": ("Don't show again", "Nicht mehr anzeigen"),
    "KEY.Close": ("Close", "Schließen"),
    "KEY.PowerWheelTitle": ("Power up!", "Kraftschub!"), "KEY.PowerWheelHint": ("Pick one", "Wähle eine"),
    "KEY.ChapterSelectTitle": ("Chapters", "Kapitel"), "KEY.Start": ("Start", "Los"),
    "KEY.Loading0010": ("Loading...", "Wird geladen..."),
    "KEY.Loading0050": ("Loading tables...", "Tabellen werden geladen..."),
    "KEY.Loading0060": ("Preparing the battlefield...", "Das Schlachtfeld wird vorbereitet..."),
    "KEY.2182": ("d", "T"), "KEY.2183": ("h", "Std"), "KEY.2184": ("m", "Min"), "KEY.2185": ("s", "Sek"),
    "KEY.968": ("Strength", "Stärke"), "KEY.969": ("Agility", "Geschick"), "KEY.970": ("Intelligence", "Intelligenz"),
    "KEY.2660": ("HP", "LP"), "KEY.2384": ("Armor", "Rüstung"), "KEY.2385": ("Magic Resistance", "Magieresistenz"),
    "KEY.2386": ("Critical", "Kritisch"), "KEY.2387": ("Magic Critical", "Magisch kritisch"),
    "KEY.2388": ("HP Regen", "LP-Regeneration"), "KEY.2389": ("MP Regen", "MP-Regeneration"),
    "KEY.7388": ("Attack Speed", "Angriffstempo"), "KEY.7389": ("Physical Immunity", "Physische Immunität"),
    "KEY.7390": ("Magic Immunity", "Magische Immunität"), "KEY.8110": ("Wild", "Wildheit"),
    "KEY.8111": ("Poison Ball", "Giftkugel"), "KEY.8112": ("Magic Arrows", "Magiepfeile"),
    "KEY.2363": ("Attack", "Angriff"), "KEY.2383": ("Ability Power", "Fähigkeitsstärke"),
    "KEY.2364": ("Ability Power", "Fähigkeitsstärke"), "KEY.2369": ("HP Regen", "LP-Regeneration"),
    "KEY.2370": ("MP Supply", "MP-Zufuhr"), "KEY.2371": ("Dodge", "Ausweichen"),
    "KEY.2372": ("Armor Penetration", "Rüstungsdurchdringung"), "KEY.2373": ("Magic Penetration", "Magiedurchdringung"),
    "KEY.2374": ("Mana Cost Reduction", "Manakostensenkung"), "KEY.2375": ("Healing", "Heilung"),
    "KEY.2376": ("HP Supply", "LP-Zufuhr"), "KEY.2377": ("MP Regen", "MP-Regeneration"),
    "KEY.2391": ("Life Steal", "Lebensraub"), "KEY.832": ("Life Steal", "Lebensraub"),
    "KEY.4130": ("Hit Rate", "Trefferquote"), "KEY.4133": ("Hit Rate", "Trefferquote"),
    "KEY.4134": ("Skill Level", "Fertigkeitsstufe"), "KEY.4131": ("Skill Level", "Fertigkeitsstufe"),
    "KEY.4135": ("Silence Resist", "Schweigeresistenz"), "KEY.6013": ("Toughness", "Zähigkeit"),
    "KEY.6638": ("Self Heal", "Selbstheilung"), "KEY.6639": ("Attack Speed", "Angriffstempo"),
    "KEY.2368": ("Magic Crit", "Magiekritisch"), "KEY.6637": ("Start Energy", "Startenergie"),
    "KEY.2378": ("Strength", "Stärke"), "KEY.2379": ("Intelligence", "Intelligenz"), "KEY.2380": ("Agility", "Geschick"),
    "KEY.2362": ("HP", "LP"), "KEY.2365": ("Armor", "Rüstung"), "KEY.2366": ("Magic Resistance", "Magieresistenz"),
    "KEY.2367": ("Critical", "Kritisch"),
    "KEY.2691": ("Str growth ", "Stärkezuwachs "), "KEY.2692": ("Int growth ", "Intelligenzzuwachs "),
    "KEY.2693": ("Agi growth ", "Geschickzuwachs "),
    "KEY.2696": ("White", "Weiß"), "KEY.2697": ("Green", "Grün"), "KEY.2698": ("Blue", "Blau"),
    "KEY.2699": ("Purple", "Lila"), "KEY.4118": ("Orange", "Orange"), "KEY.6735": ("Red", "Rot"),
    "KEY.11937": ("Gold", "Gold"),
    "KEY.7829": ("Lv. {0}", "St. {0}"), "KEY.2542": ("Requires level {0}", "Benötigt Stufe {0}"),
    "KEY.Immune": ("Immune", "Immun"),
    "KEY.318": ("Trophy", "Trophäe"), "KEY.350": ("Relic", "Relikt"),
    "KEY.Tutorial0010": ("Welcome, warden! Tap the battle button to defend the gate.",
                         "Willkommen, Wächter! Tippe auf den Kampfknopf, um das Tor zu verteidigen."),
    "KEY.Tutorial0020": ("Move with the stick on the left.", "Bewege dich mit dem Stick links."),
    "KEY.Tutorial0030": ("Enemies come from both sides. Watch the arrows at the screen edge.",
                         "Feinde kommen von beiden Seiten. Achte auf die Pfeile am Bildrand."),
    "KEY.Tutorial0040": ("Press A to attack. Keep hitting to build a combo!", "Drücke A zum Angreifen. Triff weiter für eine Kombo!"),
    "KEY.Tutorial0050": ("B and Y use your skills. They need mana and recharge over time.",
                         "B und Y setzen deine Fertigkeiten ein. Sie brauchen Mana und laden sich wieder auf."),
    "KEY.Tutorial0060": ("When the energy ring is full, unleash your ultimate!", "Ist der Energiering voll, entfessle deine Ultimative!"),
    "KEY.Tutorial0070": ("A friend joins you. Heroes fight better together.", "Ein Freund schließt sich an. Gemeinsam kämpft es sich besser."),
    "KEY.Tutorial0080": ("Damage fills the power meter. Spin the wheel for a power-up!",
                         "Schaden füllt die Kraftleiste. Dreh am Rad für einen Bonus!"),
    "KEY.Tutorial0090": ("Spend gold on trophies to make your hero stronger.", "Gib Gold für Trophäen aus, um deinen Helden zu stärken."),
    "KEY.Tutorial0100": ("You are ready. Defend the realm!", "Du bist bereit. Verteidige das Reich!"),
}

# Words of the screens: template captions (LocalizedLabel keys) and the texts the screens' code
# builds. "{0}", "{1}" are filled in by the code.
SCREENS = {
    "KEY.PowerWheelTitle": ("Power up!", "Kraftschub!"), "KEY.PowerWheelHint": ("Pick one", "Wähle eine"),
    "KEY.ChapterSelectTitle": ("Chapters", "Kapitel"), "KEY.Start": ("Start", "Los"),
    "KEY.GameTitle": ("Waveguard", "Waveguard"),
    "KEY.LoadingTagline": ("Hold the wall. Turn the tide.", "Halte die Mauer. Wende das Blatt."),
    "KEY.HudAuto": ("AUTO", "AUTO"),
    "KEY.HudPowerLevel": ("Power level {0}", "Kraftstufe {0}"), "KEY.HudPowerMax": ("Power level MAX", "Kraftstufe MAX"),
    "KEY.HudHP": ("HP {0}/{1}", "LP {0}/{1}"), "KEY.HudCombo": ("Combo", "Kombo"),
    "KEY.DifficultyNormal": ("Normal", "Normal"), "KEY.DifficultyElite": ("Elite", "Elite"), "KEY.DifficultyEpic": ("Epic", "Episch"),
    "KEY.Chapter": ("Chapter {0}", "Kapitel {0}"),
    "KEY.ChapterProgress": ("Max proggress: {0}/{1}", "Bester Fortschritt: {0}/{1}"),
    "KEY.ChapterFinished": ("Finished {0}/{1}", "Abgeschlossen {0}/{1}"),
    "KEY.LockElite": ("Clear 13 Normal stages", "13 normale Stufen schaffen"),
    "KEY.LockEpic": ("Clear 41 Normal stages", "41 normale Stufen schaffen"),
    "KEY.ResultVictory": ("Victory!", "Sieg!"), "KEY.ResultDefeat": ("Defeat", "Niederlage"),
    "KEY.ResultExp": ("Experience", "Erfahrung"), "KEY.ResultGold": ("Gold", "Gold"), "KEY.ResultRunes": ("Runes", "Runen"),
    "KEY.ResultGems": ("Gems", "Edelsteine"), "KEY.ResultContinue": ("Continue", "Weiter"),
    "KEY.AdDouble": ("X2 rewards", "Belohnung x2"), "KEY.AdRespawn": ("Respawn", "Wiederbeleben"),
    "KEY.AdLoading": ("Loading ad...", "Werbung lädt..."), "KEY.AdTitle": ("Advertisement", "Werbung"),
    "KEY.AdNote": ("Watch to the end to get your reward", "Bis zum Ende ansehen, um die Belohnung zu erhalten"),
    "KEY.NextStage": ("Next stage >", "Nächste Stufe >"),
    "KEY.NextStageUnlocked": ("Next stage unlocked!", "Nächste Stufe freigeschaltet!"),
    "KEY.WaveStartsIn": ("Starts in", "Beginnt in"), "KEY.WaveStage": ("Stage", "Stufe"),
    "KEY.PauseTitle": ("Paused", "Pause"), "KEY.PauseStage": ("Stage: {0}", "Stufe: {0}"),
    "KEY.PauseResume": ("Resume", "Weiter"), "KEY.PauseLeave": ("Leave", "Verlassen"),
    "KEY.PrepareFight": ("Fight!", "Kämpfen!"),
    "KEY.UnlockFree": ("Unlock", "Freischalten"),
    "KEY.UnlockInfo": ("To unlock that hero promote all active heroes to {0}", "Um diesen Helden freizuschalten, befördere alle aktiven Helden zu {0}"),
    "KEY.UnlockOr": ("OR", "ODER"),
    "KEY.UnlockNow": ("Unlock now {0}", "Jetzt freischalten {0}"),
    "KEY.TipBreadFull": ("Your bread is full.", "Dein Brot ist voll."),
    "KEY.TipUnlockFirst": ("Unlock this hero first", "Schalte diesen Helden zuerst frei"),
    "KEY.TipNotEnoughBread": ('Not enough bread <sprite name="Icon_Bread">', 'Nicht genug Brot <sprite name="Icon_Bread">'),
    "KEY.BreadBuyQuestion": ('Not enough <sprite name="Icon_Bread">\\nDo you want to spent <sprite name="Icon_Gem">{0} to get <sprite name="Icon_Bread">{1}?',
                             'Nicht genug <sprite name="Icon_Bread">\\nMöchtest du <sprite name="Icon_Gem">{0} ausgeben, um <sprite name="Icon_Bread">{1} zu bekommen?'),
    "KEY.TipNoGem": ('No enough <sprite name="Icon_Gem">', 'Nicht genug <sprite name="Icon_Gem">'),
    "KEY.TipNoCoin": ('No enough <sprite name="Icon_Coin">', 'Nicht genug <sprite name="Icon_Coin">'),
    "KEY.TipNoRune": ('No enough <sprite name="Rune">', 'Nicht genug <sprite name="Rune">'),
}

# The currency bar, the bread, the dialog, the tooltips, the options screen and the save notices.
WIDGETS = {
    "KEY.BreadTooltip": ("Bread. Used to participate in battles.", "Brot. Wird gebraucht, um an Kämpfen teilzunehmen."),
    "KEY.BreadNextIncome": ("Next income in", "Nächstes Brot in"),
    "KEY.BreadFullIn": ("Full in", "Voll in"),
    "KEY.BreadNextShort": ("next in {0}", "nächstes in {0}"),
    "KEY.BreadFullShort": ("full in {0}", "voll in {0}"),
    "KEY.BreadClockRefused": ("Your device clock stands before your last bread change. Set the clock right to use bread.",
                              "Die Uhr des Geräts steht vor deiner letzten Brotänderung. Stelle die Uhr richtig, um Brot zu nutzen."),
    "KEY.DialogOk": ("OK", "OK"),
    "KEY.DialogCancel": ("Cancel", "Abbrechen"),
    "KEY.DialogBack": ("Back", "Zurück"),
    "KEY.ChapterEliteLocked": ("Clear {0} Normal stages to unlock Elite.", "Schließe {0} normale Stufen ab, um Elite freizuschalten."),
    "KEY.ChapterEpicLocked": ("Clear {0} Normal stages to unlock Epic.", "Schließe {0} normale Stufen ab, um Episch freizuschalten."),
    "KEY.OptionsTitle": ("Options", "Optionen"),
    "KEY.OptionsQuality": ("Graphics quality", "Grafikqualität"),
    "KEY.OptionsCamera": ("Camera", "Kamera"),
    "KEY.OptionsLanguage": ("Language", "Sprache"),
    "KEY.OptionsFullscreen": ("Fullscreen", "Vollbild"),
    "KEY.OptionsMusic": ("Music volume", "Musiklautstärke"),
    "KEY.OptionsEffects": ("Effects volume", "Effektlautstärke"),
    "KEY.OptionsMute": ("Mute", "Stumm"),
    "KEY.OptionsSignIn": ("Games service", "Spieledienst"),
    "KEY.OptionsSignInUnavailable": ("The games service is not available on this device.",
                                     "Der Spieledienst ist auf diesem Gerät nicht verfügbar."),
    "KEY.OptionsCloudSave": ("Save", "Speichern"),
    "KEY.OptionsCloudLoad": ("Load", "Laden"),
    "KEY.OptionsCloudOpen": ("Open", "Öffnen"),
    "KEY.OptionsPatchNotes": ("Patch notes", "Neuerungen"),
    "KEY.OptionsQuit": ("Quit", "Beenden"),
    "KEY.OptionsQuitQuestion": ("Quit the game?", "Das Spiel beenden?"),
    "KEY.OptionsNoFullscreen": ("Fullscreen is not available here.", "Vollbild ist hier nicht verfügbar."),
    "KEY.CameraSoft": ("Soft", "Sanft"),
    "KEY.CameraMedium": ("Medium", "Mittel"),
    "KEY.CameraHard": ("Hard", "Hart"),
    "KEY.QualityLow": ("Low", "Niedrig"),
    "KEY.QualityMedium": ("Medium", "Mittel"),
    "KEY.QualityHigh": ("High", "Hoch"),
    "KEY.SaveWriteFailed": ("Your progress could not be saved: {0}", "Dein Fortschritt konnte nicht gespeichert werden: {0}"),
    "KEY.SaveWriteRecovered": ("Your progress is being saved again.", "Dein Fortschritt wird wieder gespeichert."),
    "KEY.SaveDamagedSetAside": ("Your save was damaged and has been set aside: {0}",
                                "Dein Spielstand war beschädigt und wurde beiseitegelegt: {0}"),
    "KEY.SaveUnreadableKept": ("Your save cannot be read and is kept untouched: {0}",
                               "Dein Spielstand kann nicht gelesen werden und bleibt unberührt: {0}"),
}

ROLES = {
    "KEY.900046": ("Warden", "Wächter"), "KEY.900033": ("Ranger", "Waldläuferin"), "KEY.900035": ("Sage", "Weiser"),
    "KEY.900050": ("Vanguard", "Vorhut"), "KEY.900105": ("Hexling", "Hexling"), "KEY.900111": ("Brute", "Rohling"),
    "KEY.900112": ("Skulker", "Schleicher"), "KEY.900113": ("Ironhide", "Eisenhaut"),
    "KEY.900026": ("Broodcaller", "Brutrufer"), "KEY.900024": ("Stalker", "Pirscher"),
}
GEAR = {
    "KEY.910001": ("Blade Trophy", "Klingentrophäe"), "KEY.910002": ("Heart Trophy", "Herztrophäe"),
    "KEY.910003": ("Shield Trophy", "Schildtrophäe"), "KEY.910004": ("Ward Trophy", "Bannertrophäe"),
    "KEY.910005": ("Eye Trophy", "Augentrophäe"), "KEY.910006": ("Star Trophy", "Sterntrophäe"),
}
# The hero screens: the trophy panel, a trophy's information popup and the star screen.
HERO_SCREENS = {
    "KEY.HeroPromote": ("Promote", "Befördern"),
    "KEY.TrophiesPromoteTip": ("Buy all trophies to promote", "Kaufe alle Trophäen zum Befördern"),
    "KEY.EquipOk": ("OK", "OK"),
    "KEY.EquipCancel": ("Cancel", "Abbrechen"),
    "KEY.StarNow": ("Now", "Jetzt"),
    "KEY.StarNext": ("Next star", "Nächster Stern"),
    "KEY.StarMaxed": ("Maxed", "Maximum"),
}
# The store: its exchanges and gem packs, the purchase questions, and the desktop's test purchase.
STORE = {
    "KEY.StoreTitle": ("Store", "Shop"),
    "KEY.StoreExchange": ("Exchange gems", "Edelsteine tauschen"),
    "KEY.StorePacks": ("Gem packs", "Edelsteinpakete"),
    "KEY.StoreNoPacks": ("No gem packs are on offer.", "Keine Edelsteinpakete im Angebot."),
    "KEY.StoreDigitGroup": (",", "."),
    "KEY.StoreGoldQuestion": ('Do you really want to spent <sprite name="Icon_Gem">{0} to get <sprite name="Icon_Coin">{1}?',
                              'Möchtest du wirklich <sprite name="Icon_Gem">{0} ausgeben, um <sprite name="Icon_Coin">{1} zu bekommen?'),
    "KEY.StoreRuneQuestion": ('Do you really want to spent <sprite name="Icon_Gem">{0} to get <sprite name="Rune">{1}?',
                              'Möchtest du wirklich <sprite name="Icon_Gem">{0} ausgeben, um <sprite name="Rune">{1} zu bekommen?'),
    "KEY.StorePurchaseFailed": ("The purchase did not go through.", "Der Kauf wurde nicht abgeschlossen."),
    "KEY.StorePackHandful": ("Handful of gems", "Handvoll Edelsteine"),
    "KEY.StorePackHandfulInfo": ("A handful of 100 gems", "Eine Handvoll mit 100 Edelsteinen"),
    "KEY.StorePackPouch": ("Pouch of gems", "Beutel Edelsteine"),
    "KEY.StorePackPouchInfo": ("A pouch of 550 gems", "Ein Beutel mit 550 Edelsteinen"),
    "KEY.StorePackChest": ("Chest of gems", "Truhe voller Edelsteine"),
    "KEY.StorePackChestInfo": ("A chest of 1200 gems", "Eine Truhe mit 1200 Edelsteinen"),
    "KEY.StorePackHoard": ("Dragon's hoard", "Drachenhort"),
    "KEY.StorePackHoardInfo": ("A dragon's hoard of 6500 gems", "Ein Drachenhort mit 6500 Edelsteinen"),
    "KEY.TestPurchaseBanner": ("TEST PURCHASE", "TESTKAUF"),
    "KEY.TestPurchaseNote": ("No money is charged: this desktop build only pretends to buy.",
                             "Es wird kein Geld abgebucht: Diese Desktop-Version tut nur so, als würde sie kaufen."),
    "KEY.TestPurchaseProduct": ('{0}: <sprite name="Icon_Gem">{1} for {2}', '{0}: <sprite name="Icon_Gem">{1} für {2}'),
    "KEY.TestPurchaseHint": ("Choose how this test purchase ends.", "Wähle, wie dieser Testkauf endet."),
    "KEY.TestPurchaseComplete": ("Complete", "Abschließen"),
    "KEY.TestPurchaseFail": ("Fail", "Fehlschlagen"),
}
# The tutorial's tips (one a step, "KEY.Tutorial" and the step in four digits), each about the
# object its spotlight is on.
TUTORIAL = {
    "KEY.Tutorial0010": ("Welcome, warden! The gate is under attack. Tap Fight! to defend it.",
                         "Willkommen, Wächter! Das Tor wird angegriffen. Tippe auf „Kämpfen!“, um es zu verteidigen."),
    "KEY.Tutorial0020": ("This counts the enemies still to come. Defeat them all to win the stage.",
                         "Hier siehst du, wie viele Feinde noch kommen. Besiege alle, um die Stufe zu gewinnen."),
    "KEY.Tutorial0030": ("Enemies come from both sides. An arrow at the edge of the screen warns you of them.",
                         "Feinde kommen von beiden Seiten. Ein Pfeil am Bildschirmrand warnt dich vor ihnen."),
    "KEY.Tutorial0040": ("Drag the stick to move your hero.", "Ziehe den Stick, um deinen Helden zu bewegen."),
    "KEY.Tutorial0050": ("Tap here to attack. Hold it for three seconds and your hero keeps on attacking.",
                         "Tippe hier, um anzugreifen. Hältst du drei Sekunden gedrückt, greift dein Held von selbst weiter an."),
    "KEY.Tutorial0060": ("Your ultimate: once its ring is full, unleash it for a mighty blow!",
                         "Deine Ultimative: Sobald ihr Ring voll ist, entfessle sie für einen gewaltigen Schlag!"),
    "KEY.Tutorial0070": ("Skills hit harder than an attack, then need time to recharge. And look: a friend comes to help!",
                         "Fertigkeiten treffen härter als ein Angriff und müssen sich danach aufladen. Und sieh nur: Ein Freund eilt dir zu Hilfe!"),
    "KEY.Tutorial0080": ("Your friend fights on his own. Together you hold the line!",
                         "Dein Freund kämpft von selbst. Gemeinsam haltet ihr die Stellung!"),
    "KEY.Tutorial0090": ('The next stage begins. <sprite name="Icon_Gem"> Gems buy bread and promotions; if you are short, here are 50 to start with!',
                         'Die nächste Stufe beginnt. Mit <sprite name="Icon_Gem"> Edelsteinen kaufst du Brot und Beförderungen; bist du knapp, bekommst du 50 für den Anfang!'),
    "KEY.Tutorial0100": ("That is all you need to know. Defend the realm, warden!",
                         "Mehr musst du nicht wissen. Verteidige das Reich, Wächter!"),
}
# The cloud save: the options' sign-in note, the saved-games picker and the notices of the start.
CLOUD = {
    "KEY.OptionsCloudSignedIn": ("Signed in as {0}.", "Angemeldet als {0}."),
    "KEY.OptionsCloudHeld": ("The cloud copy is kept as it is until you save or load here.",
                             "Die Cloud-Kopie bleibt, wie sie ist, bis du hier speicherst oder lädst."),
    "KEY.OptionsCloudSigningIn": ("Signing in...", "Anmeldung läuft ..."),
    "KEY.OptionsCloudFailed": ("Sign-in failed, saves stay on this device: {0}",
                               "Anmeldung fehlgeschlagen, gespeichert wird nur auf diesem Gerät: {0}"),
    "KEY.OptionsCloudSignedOut": ("Signed out: progress is saved on this device only.",
                                  "Abgemeldet: Der Fortschritt wird nur auf diesem Gerät gespeichert."),
    "KEY.CloudPickTitle": ("Select saved game", "Spielstand wählen"),
    "KEY.CloudPickEntry": ("{0}\\nPlayed {1}\\n{2}\\nOK uses it for your saves; Cancel shows the next ({3} of {4}).",
                           "{0}\\nGespielt {1}\\n{2}\\nOK speichert künftig dorthin; Abbrechen zeigt den nächsten ({3} von {4})."),
    "KEY.CloudPickNone": ("There is no saved game in the cloud folder yet.",
                          "Im Cloud-Ordner gibt es noch keinen Spielstand."),
    "KEY.SaveCloudUnavailable": ("The cloud save cannot be reached, so this device's save is played. The cloud copy stays as it is "
                                 "until you save or load it in the options: {0}",
                                 "Der Cloud-Spielstand ist nicht erreichbar, daher wird mit dem Spielstand dieses Geräts gespielt. "
                                 "Die Cloud-Kopie bleibt, wie sie ist, bis du sie in den Optionen speicherst oder lädst: {0}"),
    "KEY.SaveCloudUnreadable": ("The cloud save cannot be read, so this device's save is played. The cloud copy stays untouched "
                                "until you save or load it in the options: {0}",
                                "Der Cloud-Spielstand kann nicht gelesen werden, daher wird mit dem Spielstand dieses Geräts gespielt. "
                                "Die Cloud-Kopie bleibt unberührt, bis du sie in den Optionen speicherst oder lädst: {0}"),
    "KEY.SaveCloudConflictCloud": ("This device's save and the cloud save differed. The cloud save was played longer and is used; "
                                   "this device's save is kept aside: {0}",
                                   "Der Spielstand dieses Geräts und der Cloud-Spielstand waren verschieden. Der Cloud-Spielstand "
                                   "wurde länger gespielt und wird verwendet; der Spielstand dieses Geräts wurde beiseitegelegt: {0}"),
    "KEY.SaveCloudConflictLocal": ("This device's save and the cloud save differed. This device's save was played longer and is used; "
                                   "the cloud save is kept aside: {0}",
                                   "Der Spielstand dieses Geräts und der Cloud-Spielstand waren verschieden. Der Spielstand dieses "
                                   "Geräts wurde länger gespielt und wird verwendet; der Cloud-Spielstand wurde beiseitegelegt: {0}"),
    "KEY.SaveCloudPlayedElsewhere": ("The cloud save was played longer on another device in the meantime, so it is kept. This device's "
                                     "progress is kept aside in the cloud folder; load the cloud save in the options to go on with it: {0}",
                                     "Der Cloud-Spielstand wurde inzwischen auf einem anderen Gerät länger gespielt und bleibt daher erhalten. "
                                     "Der Fortschritt dieses Geräts wurde im Cloud-Ordner beiseitegelegt; lade den Cloud-Spielstand in den "
                                     "Optionen, um damit weiterzuspielen: {0}"),
    "KEY.SaveCloudWriteFailed": ("Saved on this device, but not in the cloud: {0}",
                                 "Auf diesem Gerät gespeichert, aber nicht in der Cloud: {0}"),
}
# The settings screens opened from the options: window modes, comfort, controls (rebinding).
SETTINGS = {
    "KEY.OptionsWindow": ("Window", "Fenster"),
    "KEY.WindowModeWindowed": ("Windowed", "Im Fenster"),
    "KEY.WindowModeBorderless": ("Borderless fullscreen", "Randloses Vollbild"),
    "KEY.WindowModeFullscreen": ("Fullscreen", "Vollbild"),
    "KEY.OptionsControls": ("Controls", "Steuerung"),
    "KEY.OptionsComfort": ("Comfort", "Komfort"),
    "KEY.ComfortTitle": ("Comfort", "Komfort"),
    "KEY.ComfortShake": ("Screen shake", "Bildschirmwackeln"),
    "KEY.ComfortFlashes": ("Reduced flashes", "Weniger Blitze"),
    "KEY.ComfortScale": ("Interface scale", "Größe der Oberfläche"),
    "KEY.ComfortScaleValue": ("{0} %", "{0} %"),
    "KEY.ComfortNote": ("Reduced flashes dims hit sparks and blasts in battle.",
                        "Weniger Blitze dämpft Trefferfunken und Explosionen im Kampf."),
    "KEY.BindTitle": ("Controls", "Steuerung"),
    "KEY.BindKeyboard": ("Keyboard", "Tastatur"),
    "KEY.BindGamepad": ("Gamepad", "Gamepad"),
    "KEY.BindAttack": ("Attack", "Angriff"),
    "KEY.BindSkill1": ("Skill 1", "Fähigkeit 1"),
    "KEY.BindSkill2": ("Skill 2", "Fähigkeit 2"),
    "KEY.BindUltimate": ("Ultimate", "Ultimative Fähigkeit"),
    "KEY.BindMoveUp": ("Move up", "Nach oben"),
    "KEY.BindMoveDown": ("Move down", "Nach unten"),
    "KEY.BindMoveLeft": ("Move left", "Nach links"),
    "KEY.BindMoveRight": ("Move right", "Nach rechts"),
    "KEY.BindReset": ("Reset to defaults", "Standard wiederherstellen"),
    "KEY.BindHint": ("Choose a key or button to change it.", "Wähle eine Taste, um sie zu ändern."),
    "KEY.BindPrompt": ("Press the new key or button for {0} (Escape or Back cancels)",
                       "Neue Taste für {0} drücken (Escape oder Zurück bricht ab)"),
    "KEY.BindConflict": ("{0} is already used for {1}. Swap the two?", "{0} ist schon mit {1} belegt. Beide tauschen?"),
    "KEY.BindNone": ("None", "Keine"),
    "KEY.InputUpArrow": ("Up arrow", "Pfeil hoch"),
    "KEY.InputDownArrow": ("Down arrow", "Pfeil runter"),
    "KEY.InputLeftArrow": ("Left arrow", "Pfeil links"),
    "KEY.InputRightArrow": ("Right arrow", "Pfeil rechts"),
    "KEY.InputSpace": ("Space", "Leertaste"),
    "KEY.InputEnter": ("Enter", "Eingabe"),
    "KEY.InputTab": ("Tab", "Tab"),
    "KEY.InputBackspace": ("Backspace", "Rücktaste"),
    "KEY.InputLeftShift": ("Left Shift", "Umschalt links"),
    "KEY.InputRightShift": ("Right Shift", "Umschalt rechts"),
    "KEY.InputLeftCtrl": ("Left Ctrl", "Strg links"),
    "KEY.InputRightCtrl": ("Right Ctrl", "Strg rechts"),
    "KEY.InputLeftAlt": ("Left Alt", "Alt links"),
    "KEY.InputRightAlt": ("Right Alt", "Alt Gr"),
    "KEY.PadButtonSouth": ("South button", "Taste unten"),
    "KEY.PadButtonEast": ("East button", "Taste rechts"),
    "KEY.PadButtonWest": ("West button", "Taste links"),
    "KEY.PadButtonNorth": ("North button", "Taste oben"),
    "KEY.PadDpadUp": ("D-pad up", "Steuerkreuz oben"),
    "KEY.PadDpadDown": ("D-pad down", "Steuerkreuz unten"),
    "KEY.PadDpadLeft": ("D-pad left", "Steuerkreuz links"),
    "KEY.PadDpadRight": ("D-pad right", "Steuerkreuz rechts"),
    "KEY.PadLeftShoulder": ("Left shoulder", "Schultertaste links"),
    "KEY.PadRightShoulder": ("Right shoulder", "Schultertaste rechts"),
    "KEY.PadLeftTrigger": ("Left trigger", "Trigger links"),
    "KEY.PadRightTrigger": ("Right trigger", "Trigger rechts"),
    "KEY.PadStart": ("Start", "Start"),
    "KEY.PadBack": ("Back", "Zurück"),
    "KEY.PadLeftStickPress": ("Left stick press", "Linken Stick drücken"),
    "KEY.PadRightStickPress": ("Right stick press", "Rechten Stick drücken"),
}
PLACES = [("Gate", "Tor"), ("Meadow", "Wiese"), ("Ford", "Furt"), ("Mill", "Mühle"), ("Orchard", "Obstgarten"),
          ("Bridge", "Brücke"), ("Watchtower", "Wachturm")]
CHAPTERS = [("Border", "Grenzland"), ("Marsh", "Sumpf"), ("Highland", "Hochland"), ("Ashwood", "Aschwald"),
            ("Saltcoast", "Salzküste"), ("Frostpass", "Frostpass"), ("Rift", "Riss")]
GROUPS = [range(1, 8), range(8, 15), range(15, 22), range(22, 29), range(29, 36), range(36, 42), range(42, 44)]


def stages():
    out = {}
    for c, groups in enumerate(GROUPS):
        for n, g in enumerate(groups):
            place_en, place_de = PLACES[n % len(PLACES)]
            ch_en, ch_de = CHAPTERS[c]
            out["KEY.920%03d" % g] = ("%s %s" % (ch_en, place_en), "%s: %s" % (ch_de, place_de))
            out["KEY.930%03d" % g] = ("Hold the %s of the %s against the waves.\\nStage %d of chapter %d." % (place_en.lower(), ch_en, n + 1, c + 1),
                                      "Halte %s im %s gegen die Wellen.\\nStufe %d von Kapitel %d." % (place_de, ch_de, n + 1, c + 1))
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    entries = {}
    entries.update(FIXED)
    entries.update(SCREENS)
    entries.update(WIDGETS)
    entries.update(ROLES)
    entries.update(GEAR)
    entries.update(HERO_SCREENS)
    entries.update(STORE)
    entries.update(CLOUD)
    entries.update(SETTINGS)
    entries.update(stages())
    entries.update(TUTORIAL)
    for code, col in (("en-US", 0), ("de-DE", 1)):
        with open(os.path.join(OUT, code + ".txt"), "w", encoding="utf-8", newline="\n") as f:
            for key, texts in entries.items():
                f.write("%s=%s;\n" % (key, texts[col]))


if __name__ == "__main__":
    main()
