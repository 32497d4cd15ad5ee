/*
 * Splits the text of a call into path, type, method and argument once, when it is bound, and
 * returns a closure that searches the target's components each time it runs. A component added to
 * the target after binding is therefore still found.
 */
#include "engine/ui/TemplateCalls.h"

#include <charconv>

#include "engine/core/Console.h"
#include "engine/core/GameObject.h"

namespace eng {

namespace {
// A number must use up the whole text: "3" is an int, "3.5" stops the int parse at the dot and
// becomes a float, and "3px" stays text. Quotes come off last, so a quoted "3" is passed as text.
MethodArg ParseArg(std::string_view s) {
    if (s.empty()) return {};
    if (s == "true") return true;
    if (s == "false") return false;
    int i = 0;
    if (auto r = std::from_chars(s.data(), s.data() + s.size(), i); r.ec == std::errc() && r.ptr == s.data() + s.size())
        return i;
    float f = 0;
    if (auto r = std::from_chars(s.data(), s.data() + s.size(), f); r.ec == std::errc() && r.ptr == s.data() + s.size())
        return f;
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    return std::string(s);
}
} // namespace

std::function<void(const MethodArg&)> BindTemplateCall(Component& owner, const std::string& call) {
    const std::string ownerName = owner.gameObject().Name();
    size_t colon = call.rfind(':');
    std::string path = colon == std::string::npos ? "" : call.substr(0, colon);
    std::string rest = colon == std::string::npos ? call : call.substr(colon + 1);
    std::string arg;
    bool hasArg = false;
    if (auto open = rest.find('('); open != std::string::npos && rest.back() == ')') {
        // For "Type.Method(3)" the bracket is at 11 and the size is 14, so 14 - 11 - 2 = 1
        // character is taken. Empty brackets count as no argument.
        arg = rest.substr(open + 1, rest.size() - open - 2);
        rest = rest.substr(0, open);
        hasArg = !arg.empty();
    }
    size_t dot = rest.rfind('.');
    if (dot == std::string::npos) {
        Console::Warn(ownerName + ": call \"" + call + "\" is not Path:Type.Method");
        return {};
    }
    std::string type = rest.substr(0, dot), method = rest.substr(dot + 1);
    Transform* root = owner.transform().Root();
    Transform* target = path.empty() ? &owner.transform() : root->Find(path);
    if (!target && path == root->gameObject().Name()) target = root;
    Ref<GameObject> obj = target ? &target->gameObject() : nullptr;
    MethodArg fixed = ParseArg(arg);
    // Everything is captured by value and the target through a Ref, so the closure does not use
    // `owner` after binding.
    return [obj, type, method, fixed, hasArg, call, ownerName](const MethodArg& given) {
        if (GameObject* go = obj.Get())
            for (auto& c : go->Components())
                if (c->TypeName() == type) {
                    if (!ComponentRegistry::Call(*c, method, hasArg ? fixed : given))
                        Console::Warn(ownerName + ": no method " + type + "." + method);
                    return;
                }
        Console::Warn(ownerName + ": call \"" + call + "\" finds no " + type);
    };
}

} // namespace eng
