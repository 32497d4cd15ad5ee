#pragma once
namespace wg {
// Registers the hero progression components (HeroTrophies, HeroLevelExp, QualityFlag, HeroStats)
// and the promote button's click.
void RegisterProgressionComponents();
} // namespace wg
