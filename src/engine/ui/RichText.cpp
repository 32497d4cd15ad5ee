/*
 * Parses label markup into a flat list of text runs, sprites and line breaks, each holding the
 * full style in force where it stands. ParseRichText scans for breaks and tags, passes the text
 * between them to the parser's Text, and offers tag contents to Tag, which updates the style
 * stacks and counters or refuses. Text before a tag must be flushed before Tag runs, since Current
 * reads the stacks at that moment. PlainText runs the same parse and keeps only characters and
 * breaks.
 */
#include "engine/ui/RichText.h"

#include <cctype>
#include <charconv>

namespace eng {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

std::string_view Unquote(std::string_view s) {
    s = Trim(s);
    // Removes one matching pair only. The size check keeps a lone quote from being taken as both
    // ends of a pair; mismatched quotes stay.
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) s = s.substr(1, s.size() - 2);
    return s;
}

// Ignores case on one side only: a is lowered byte by byte, while b must already be in lower case,
// or it cannot match.
bool Lower(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
}

std::optional<float> Number(std::string_view s) {
    float v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text has to be consumed: "40" gives 40, but "40px" stops at the p and is refused.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

struct Parser {
    std::vector<RichItem> out;
    std::vector<std::optional<Color>> colors;
    std::vector<RichStyle> sizes;  // only the size fields are used
    int sub = 0, bold = 0;
    std::vector<TextAlign> aligns;

    RichStyle Current() const {
        RichStyle s;
        if (!colors.empty()) s.color = colors.back();
        // The top entry replaces the outer ones instead of multiplying: 50% inside 50% is still
        // 0.5. Both fields are copied, so a percentage inside an absolute 40 brings sizeAbsolute
        // back to 0 and its own scale applies.
        if (!sizes.empty()) {
            s.sizeScale = sizes.back().sizeScale;
            s.sizeAbsolute = sizes.back().sizeAbsolute;
        }
        s.sub = sub > 0;
        s.bold = bold > 0;
        if (!aligns.empty()) s.align = aligns.back();
        return s;
    }

    void Text(std::string_view t) {
        if (t.empty()) return;
        RichStyle s = Current();
        // Neighbouring text of equal style joins one run. This also puts a refused tag back
        // together with the text flushed before it: "a", an unknown tag and "b" end up as one
        // item.
        if (!out.empty() && out.back().kind == RichItem::Kind::Text && out.back().style == s) {
            out.back().text.append(t);
            return;
        }
        out.push_back({RichItem::Kind::Text, std::string(t), s});
    }

    // Applies a tag's content (between < and >); false, with nothing changed, when it is not a
    // tag we know.
    bool Tag(std::string_view tag) {
        std::string_view name = tag, value;
        if (auto eq = tag.find('='); eq != std::string_view::npos) {
            name = Trim(tag.substr(0, eq));
            value = Unquote(tag.substr(eq + 1));
        }
        name = Trim(name);
        if (Lower(name, "color") && !value.empty()) {
            auto c = value.front() == '#' ? HexColor(value) : NamedColor(value);
            if (!c) return false;
            colors.push_back(c);
            return true;
        }
        // A closing tag with nothing open is still recognised: it disappears from the text and
        // changes nothing.
        if (Lower(name, "/color")) { if (!colors.empty()) colors.pop_back(); return true; }
        if (Lower(name, "size") && !value.empty()) {
            RichStyle s;
            // "80%" sets sizeScale to 0.8 and leaves sizeAbsolute at 0; a plain "40" sets
            // sizeAbsolute and leaves the scale at 1.
            if (value.back() == '%') {
                auto n = Number(value.substr(0, value.size() - 1));
                if (!n) return false;
                s.sizeScale = *n / 100.f;
            } else {
                auto n = Number(value);
                if (!n) return false;
                s.sizeAbsolute = *n;
            }
            sizes.push_back(s);
            return true;
        }
        if (Lower(name, "/size")) { if (!sizes.empty()) sizes.pop_back(); return true; }
        if (Lower(name, "sub") && value.empty()) { ++sub; return true; }
        if (Lower(name, "/sub")) { if (sub > 0) --sub; return true; }
        if (Lower(name, "b") && value.empty()) { ++bold; return true; }
        if (Lower(name, "/b")) { if (bold > 0) --bold; return true; }
        if (Lower(name, "align")) {
            if (Lower(value, "left")) aligns.push_back(TextAlign::Left);
            else if (Lower(value, "center")) aligns.push_back(TextAlign::Center);
            else if (Lower(value, "right")) aligns.push_back(TextAlign::Right);
            else return false;
            return true;
        }
        if (Lower(name, "/align")) { if (!aligns.empty()) aligns.pop_back(); return true; }
        // <sprite name="X"> (also <sprite="X">)
        if (Lower(name.substr(0, std::min<size_t>(name.size(), 6)), "sprite")) {
            // Only the first six letters were compared, because in the long form the part left of
            // the equals sign is "sprite name". The rest is read from the tag again: name="X"
            // loses the word name, then the equals sign, then the quotes, which leaves X.
            std::string_view rest = Trim(tag.substr(6));
            std::string_view spriteName;
            if (!rest.empty() && rest.front() == '=') {
                spriteName = Unquote(rest.substr(1));
            } else {
                auto n = rest.find("name");
                if (n != 0) return false;
                rest = Trim(rest.substr(4));
                if (rest.empty() || rest.front() != '=') return false;
                spriteName = Unquote(rest.substr(1));
            }
            if (spriteName.empty()) return false;
            out.push_back({RichItem::Kind::Sprite, std::string(spriteName), Current()});
            return true;
        }
        return false;
    }
};

} // namespace

std::optional<Color> HexColor(std::string_view s) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return std::nullopt;
    unsigned v[4] = {0, 0, 0, 255};
    // Each pass reads two digits: "#FF8000" has 7 characters, so i runs from 0 to 2 and yields
    // 255, 128 and 0, while alpha keeps its preset 255. With 9 characters a fourth pass reads
    // alpha.
    for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
        auto r = std::from_chars(s.data() + 1 + i * 2, s.data() + 3 + i * 2, v[i], 16);
        // from_chars stops at the first character that is not a hex digit, so the pointer check
        // catches a pair such as "1G".
        if (r.ec != std::errc() || r.ptr != s.data() + 3 + i * 2) return std::nullopt;
    }
    return Color::FromBytes(int(v[0]), int(v[1]), int(v[2]), int(v[3]));
}

std::optional<Color> NamedColor(std::string_view name) {
    struct N { std::string_view n; Color c; };
    static constexpr N names[] = {
        {"white", {1, 1, 1, 1}},      {"black", {0, 0, 0, 1}},         {"red", {1, 0, 0, 1}},
        {"green", {0, 1, 0, 1}},      {"blue", {0, 0, 1, 1}},          {"yellow", {1, 0.92f, 0.016f, 1}},
        {"orange", {1, 0.5f, 0, 1}},  {"purple", {0.63f, 0.13f, 0.94f, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}},
    };
    for (const N& n : names)
        if (Lower(name, n.n)) return n.c;
    return std::nullopt;
}

std::vector<RichItem> ParseRichText(std::string_view s) {
    Parser p;
    size_t textStart = 0;
    size_t i = 0;
    auto flush = [&](size_t end) {
        if (end > textStart) p.Text(s.substr(textStart, end - textStart));
    };
    while (i < s.size()) {
        char ch = s[i];
        if (ch == '\r' || ch == '\n') {
            flush(i);
            p.out.push_back({RichItem::Kind::LineBreak, {}, p.Current()});
            i += (ch == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ? 2 : 1;
            textStart = i;
            continue;
        }
        if (ch == '<') {
            size_t close = s.find('>', i + 1);
            size_t nextOpen = s.find('<', i + 1);
            // A tag counts only when it closes before another one opens. Otherwise the opening
            // sign is plain text and the scan moves on by one character.
            if (close != std::string_view::npos && (nextOpen == std::string_view::npos || nextOpen > close)) {
                // Text before a tag takes the style in force before it.
                std::string_view tag = s.substr(i + 1, close - i - 1);
                flush(i);
                if (p.Tag(tag)) {  // a tag that is not recognised changes nothing
                    i = close + 1;
                    textStart = i;
                    continue;
                }
                textStart = i;  // unknown tag: its characters stay in the text
            }
        }
        ++i;
    }
    flush(s.size());
    return p.out;
}

std::string PlainText(std::string_view markup) {
    std::string out;
    for (const RichItem& it : ParseRichText(markup)) {
        if (it.kind == RichItem::Kind::Text) out += it.text;
        else if (it.kind == RichItem::Kind::LineBreak) out += '\n';
    }
    return out;
}

} // namespace eng
