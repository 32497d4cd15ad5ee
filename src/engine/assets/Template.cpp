/*
 * Converts between template JSON, trees of TemplateNode and live objects. Reading goes through
 * ParseNode, which tries a component's fields on a scratch instance so that a wrong type throws
 * before the tree is built. InstantiateNode then creates the objects, fills the plain fields
 * through ReadVisitor, and runs the same visitor again with a resolver for the object references.
 * Capture goes the other way and stores live fields as JSON through WriteVisitor, so a clone is a
 * capture followed by an instantiate. The element paths passed along serve the error messages.
 */
#include "engine/assets/Template.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"

namespace eng {

namespace {

// Builds the message as source, element, problem. An empty `where` stands for the top object and
// is printed as "root".
[[noreturn]] void Fail(const std::string& source, const std::string& where, const std::string& what) {
    throw TemplateError(source + ": " + (where.empty() ? std::string("root") : where) + ": " + what);
}

const char* TypeName(const Json& j) { return j.type_name(); }

// Children nest no deeper than this: building, copying and writing a tree walk it recursively.
constexpr int kMaxTemplateDepth = 64;

// A number that an int field can take as it is: whole and in range. The range test comes before
// any conversion, which would be undefined for a value out of range.
bool IsInt(const Json& j) {
    // Unsigned values come first because the JSON library also reports them as integers, and a
    // large one read as int64 would turn negative.
    if (j.is_number_unsigned()) return j.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    if (j.is_number_integer()) {
        const auto v = j.get<std::int64_t>();
        return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
    }
    if (!j.is_number_float()) return false;
    const double d = j.get<double>();
    // A float is accepted when it has no fraction: 3.0 passes, 3.5 does not. NaN fails the
    // comparisons, and infinity fails the range.
    return d >= static_cast<double>(std::numeric_limits<int>::min()) && d <= static_cast<double>(std::numeric_limits<int>::max()) &&
           d == std::trunc(d);
}

// A number a float field can take: finite and within the float range.
bool IsFloat(const Json& j) {
    if (!j.is_number()) return false;
    const double d = j.get<double>();
    return std::isfinite(d) && std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max());
}

// Null keeps `def` whole, and an array of two numbers takes only z from it. With def (1, 1, 1),
// [2, 3] gives (2, 3, 1).
Vec3 ReadVec3(const Json& j, const std::string& source, const std::string& where, Vec3 def) {
    if (j.is_null()) return def;
    if (!j.is_array() || j.size() < 2 || j.size() > 3)
        Fail(source, where, std::string("expected an array of 2 or 3 numbers, found ") + TypeName(j));
    for (auto& v : j)
        if (!IsFloat(v)) Fail(source, where, "expected finite numbers");
    return {j[0].get<float>(), j[1].get<float>(), j.size() > 2 ? j[2].get<float>() : def.z};
}

// Reads serialized fields from a component's JSON. In the reference pass only object references
// are resolved, against the freshly built tree.
class ReadVisitor final : public FieldVisitor {
public:
    // The presence of `resolve` selects the pass: without it plain fields are read, with it only
    // references. `fields` and `source` are held by reference, so both must outlive the visitor.
    ReadVisitor(const Json& fields, const std::string& source, std::string where,
                std::function<GameObject*(const std::string&)> resolve)
        : fields_(fields), source_(source), where_(std::move(where)), resolve_(std::move(resolve)) {}
    void Visit(Component& c) { c.Fields(*this); }

    void Field(const char* n, bool& v) override { Scalar(n, v, [](const Json& j) { return j.is_boolean(); }, "boolean"); }
    void Field(const char* n, int& v) override {
        Scalar(n, v, [](const Json& j) { return IsInt(j); }, "integer");
    }
    void Field(const char* n, float& v) override { Scalar(n, v, [](const Json& j) { return IsFloat(j); }, "number"); }
    void Field(const char* n, std::string& v) override { Scalar(n, v, [](const Json& j) { return j.is_string(); }, "string"); }
    // Shares the Vec3 reader, so a third number in the array is accepted and dropped.
    void Field(const char* n, Vec2& v) override {
        if (const Json* j = Get(n)) {
            Vec3 r = ReadVec3(*j, source_, Where(n), Vec3{v.x, v.y, 0});
            v = {r.x, r.y};
        }
    }
    void Field(const char* n, Vec3& v) override {
        if (const Json* j = Get(n)) v = ReadVec3(*j, source_, Where(n), v);
    }
    void Field(const char* n, Color& v) override {
        const Json* j = Get(n);
        if (!j) return;
        if (j->is_string()) {
            const std::string& s = j->get_ref<const std::string&>();
            // Alpha starts at 255, so the seven-character form is opaque. "#FF8000" gives r 255, g
            // 128, b 0, a 255; "#FF800080" also reads the last two digits, for a 128.
            unsigned r = 0, g = 0, b = 0, a = 255;
            if ((s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                std::sscanf(s.c_str() + 1, "%2x%2x%2x", &r, &g, &b) == 3 &&
                (s.size() == 7 || std::sscanf(s.c_str() + 7, "%2x", &a) == 1)) {
                v = Color::FromBytes(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b), static_cast<int>(a));
                return;
            }
            Fail(source_, Where(n), "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        }
        if (!j->is_array() || (j->size() != 3 && j->size() != 4)) Fail(source_, Where(n), "expected a colour [r, g, b, a]");
        for (auto& c : *j)
            if (!IsFloat(c)) Fail(source_, Where(n), "expected colour numbers");
        // Array components are taken as floats with no scaling, unlike the byte values of the
        // string form; a missing fourth one means alpha 1.
        v = {(*j)[0].get<float>(), (*j)[1].get<float>(), (*j)[2].get<float>(), j->size() > 3 ? (*j)[3].get<float>() : 1.f};
    }
    void Field(const char* n, std::vector<float>& v) override { List(n, v, [](const Json& j) { return IsFloat(j); }); }
    void Field(const char* n, std::vector<std::string>& v) override { List(n, v, [](const Json& j) { return j.is_string(); }); }
    void ObjectRef(const char* n, Ref<GameObject>& v) override {
        // Looks the key up directly, since Get returns nothing in the reference pass. The type
        // check runs in both passes, so a reference of the wrong type already fails while parsing.
        const Json* j = fields_.contains(n) ? &fields_.at(n) : nullptr;
        if (!j) return;
        if (!j->is_null() && !j->is_string()) Fail(source_, Where(n), "expected an object path (string) or null");
        // Without a resolver there is no tree to search yet, so the reference keeps its value
        // until the second pass.
        if (!resolve_) return;
        if (j->is_null()) {
            // An explicit null clears the reference, while a missing key leaves what the component
            // set itself.
            v.Reset();
            return;
        }
        GameObject* target = resolve_(j->get<std::string>());
        if (!target) Fail(source_, Where(n), "no object at path '" + j->get<std::string>() + "'");
        v = Ref<GameObject>(target);
    }
    void ObjectRefs(const char* n, std::vector<Ref<GameObject>>& v) override {
        const Json* j = fields_.contains(n) ? &fields_.at(n) : nullptr;
        if (!j) return;
        if (!j->is_array()) Fail(source_, Where(n), "expected an array of object paths");
        if (!resolve_) return;
        // The list is replaced, not extended: entries the component had put there before are
        // dropped once the key is present.
        v.clear();
        for (size_t i = 0; i < j->size(); ++i) {
            const Json& e = (*j)[i];
            if (!e.is_string()) Fail(source_, Where(n) + "[" + std::to_string(i) + "]", "expected an object path");
            GameObject* target = resolve_(e.get<std::string>());
            if (!target) Fail(source_, Where(n) + "[" + std::to_string(i) + "]", "no object at path '" + e.get<std::string>() + "'");
            v.emplace_back(target);
        }
    }

private:
    std::string Where(const char* n) const { return where_ + "." + n; }
    const Json* Get(const char* n) const {
        if (resolve_) return nullptr;  // the reference pass leaves plain fields alone
        auto it = fields_.find(n);
        return it == fields_.end() ? nullptr : &*it;
    }
    // A missing key leaves `v` untouched, so the component's own initial value is the default. The
    // predicate runs before get<T>(), which would otherwise throw the library's own error or
    // convert the value silently.
    template <class T, class Pred>
    void Scalar(const char* n, T& v, Pred ok, const char* expected) {
        const Json* j = Get(n);
        if (!j) return;
        if (!ok(*j)) Fail(source_, Where(n), std::string("expected ") + expected + ", found " + TypeName(*j));
        v = j->get<T>();
    }
    template <class T, class Pred>
    void List(const char* n, std::vector<T>& v, Pred ok) {
        const Json* j = Get(n);
        if (!j) return;
        if (!j->is_array()) Fail(source_, Where(n), std::string("expected an array, found ") + TypeName(*j));
        // Collected aside and moved in at the end, so a bad element leaves the component's list as
        // it was.
        std::vector<T> out;
        for (size_t i = 0; i < j->size(); ++i) {
            if (!ok((*j)[i])) Fail(source_, Where(n) + "[" + std::to_string(i) + "]", "wrong element type");
            out.push_back((*j)[i].template get<T>());
        }
        v = std::move(out);
    }

    const Json& fields_;
    const std::string& source_;
    std::string where_;
    std::function<GameObject*(const std::string&)> resolve_;
};

// Writes serialized fields as JSON; object references become paths from `root`.
class WriteVisitor final : public FieldVisitor {
public:
    WriteVisitor(Json& out, GameObject* root) : out_(out), root_(root) {}
    void Visit(Component& c) { c.Fields(*this); }
    void Field(const char* n, bool& v) override { out_[n] = v; }
    void Field(const char* n, int& v) override { out_[n] = v; }
    void Field(const char* n, float& v) override { out_[n] = v; }
    void Field(const char* n, std::string& v) override { out_[n] = v; }
    void Field(const char* n, Vec2& v) override { out_[n] = Json::array({v.x, v.y}); }
    void Field(const char* n, Vec3& v) override { out_[n] = Json::array({v.x, v.y, v.z}); }
    void Field(const char* n, Color& v) override { out_[n] = Json::array({v.r, v.g, v.b, v.a}); }
    void Field(const char* n, std::vector<float>& v) override { out_[n] = v; }
    void Field(const char* n, std::vector<std::string>& v) override { out_[n] = v; }
    void ObjectRef(const char* n, Ref<GameObject>& v) override { out_[n] = PathOf(v.Get()); }
    void ObjectRefs(const char* n, std::vector<Ref<GameObject>>& v) override {
        Json arr = Json::array();
        for (auto& r : v) arr.push_back(PathOf(r.Get()));
        out_[n] = std::move(arr);
    }

private:
    // Returns null for an empty reference or one outside the root's tree, since no path from the
    // root could name it.
    Json PathOf(GameObject* o) const {
        if (!o || !root_ || !o->transform().IsChildOf(root_->transform())) return nullptr;
        std::string path;
        // Climbs from the object and stops before the root, so the root's name is left out: C
        // under B under the root becomes "B/C". That is the form that `resolve` in InstantiateNode
        // searches from the top object.
        for (Transform* t = &o->transform(); t != &root_->transform(); t = t->Parent())
            path = t->gameObject().Name() + (path.empty() ? "" : "/" + path);
        return path;
    }
    Json& out_;
    GameObject* root_;
};

// Checks and converts one object, then its children. The top object has depth 0, so depth 64 is
// still accepted and 65 throws. Missing keys keep the defaults of TemplateNode; a key that is
// present with the wrong type throws.
TemplateNode ParseNode(const Json& j, const std::string& source, const std::string& where, int depth = 0) {
    if (depth > kMaxTemplateDepth)
        Fail(source, where, "objects nest deeper than " + std::to_string(kMaxTemplateDepth) + " levels");
    if (!j.is_object()) Fail(source, where, std::string("expected an object, found ") + TypeName(j));
    TemplateNode n;
    auto str = [&](const char* key, std::string& out) {
        if (auto it = j.find(key); it != j.end()) {
            if (!it->is_string()) Fail(source, where + "." + key, "expected a string");
            out = it->get<std::string>();
        }
    };
    str("name", n.name);
    str("tag", n.tag);
    if (auto it = j.find("layer"); it != j.end()) {
        // Read as 64 bits so that the range test comes before the narrowing to int; 0 and 31 are
        // both allowed.
        if (!it->is_number_integer() || it->get<std::int64_t>() < 0 || it->get<std::int64_t>() > 31)
            Fail(source, where + ".layer", "expected a layer number 0-31");
        n.layer = it->get<int>();
    }
    if (auto it = j.find("active"); it != j.end()) {
        if (!it->is_boolean()) Fail(source, where + ".active", "expected a boolean");
        n.active = it->get<bool>();
    }
    // With two numbers the defaults supply z: 0 for a position but 1 for a scale, so a flat scale
    // does not collapse the depth.
    if (auto it = j.find("position"); it != j.end()) n.position = ReadVec3(*it, source, where + ".position", {});
    if (auto it = j.find("scale"); it != j.end()) n.scale = ReadVec3(*it, source, where + ".scale", {1, 1, 1});
    if (auto it = j.find("rotation"); it != j.end()) {
        if (!IsFloat(*it)) Fail(source, where + ".rotation", "expected a finite number");
        n.rotation = it->get<float>();
    }
    if (auto it = j.find("components"); it != j.end()) {
        if (!it->is_array()) Fail(source, where + ".components", "expected an array");
        for (size_t i = 0; i < it->size(); ++i) {
            const Json& c = (*it)[i];
            std::string cw = where + (where.empty() ? "" : ".") + "components[" + std::to_string(i) + "]";
            if (!c.is_object()) Fail(source, cw, "expected an object");
            auto type = c.find("type");
            if (type == c.end() || !type->is_string()) Fail(source, cw, "missing \"type\"");
            TemplateComponent tc;
            tc.type = type->get<std::string>();
            // Checked here so that a misspelt type fails with its element path while reading, not
            // in the middle of building a tree.
            if (!ComponentRegistry::Has(tc.type)) Fail(source, cw, "unknown component type '" + tc.type + "'");
            if (auto e = c.find("enabled"); e != c.end()) {
                if (!e->is_boolean()) Fail(source, cw + ".enabled", "expected a boolean");
                tc.enabled = e->get<bool>();
            }
            // Component fields sit beside "type" and "enabled" in the file, so these two are kept
            // out of `fields`. A name that the component does not declare raises no error, because
            // the visitor looks up only the names it is asked for.
            for (auto f = c.begin(); f != c.end(); ++f)
                if (f.key() != "type" && f.key() != "enabled") tc.fields[f.key()] = f.value();
            // Read the fields once into a scratch instance so that type errors surface now.
            if (auto scratch = ComponentRegistry::Create(tc.type)) ReadVisitor(tc.fields, source, cw, nullptr).Visit(*scratch);
            // The move must come after the scratch read, which uses tc.fields by reference.
            n.components.push_back(std::move(tc));
        }
    }
    if (auto it = j.find("children"); it != j.end()) {
        if (!it->is_array()) Fail(source, where + ".children", "expected an array");
        for (size_t i = 0; i < it->size(); ++i)
            n.children.push_back(
                ParseNode((*it)[i], source, where + (where.empty() ? "" : ".") + "children[" + std::to_string(i) + "]", depth + 1));
    }
    return n;
}

// Links a created object to the node it came from, for the component passes. `node` points into
// the template's tree, which must stay alive and unchanged until InstantiateNode returns.
struct Built {
    GameObject* obj;
    const TemplateNode* node;
    std::string where;
};

// Creates the objects without components and lists them in `built`, parents before children. Child
// objects take their own active flag at once, since the inactive root keeps the whole tree
// inactive meanwhile.
GameObject* BuildTree(const TemplateNode& n, Transform* parent, std::vector<Built>& built, const std::string& where) {
    GameObject* o = Engine::Get().Create(n.name);
    if (!parent) o->SetActive(false);  // the root stays inactive until the tree is complete
    else o->SetActive(n.active);
    o->SetTag(n.tag);
    o->SetLayer(n.layer);
    // The parent is set before the local values, so those are written last and end up as the
    // template has them.
    if (parent) o->transform().SetParent(parent, false);
    o->transform().SetLocalPosition(n.position);
    o->transform().SetLocalRotation(n.rotation);
    o->transform().SetLocalScale(n.scale);
    built.push_back({o, &n, where});
    for (size_t i = 0; i < n.children.size(); ++i)
        BuildTree(n.children[i], &o->transform(), built, where + (where.empty() ? "" : ".") + "children[" + std::to_string(i) + "]");
    return o;
}

// Works in steps whose order matters: all objects, then all components with their plain fields,
// then the references, and last the activation. A reference may therefore point to an object that
// comes later in the file. `source` is used for error messages.
GameObject* InstantiateNode(const TemplateNode& root, const std::string& source, Transform* parent) {
    std::vector<Built> built;
    GameObject* top = BuildTree(root, nullptr, built, "");
    if (parent) top->transform().SetParent(parent, false);
    // Written again after the move under the caller's parent, so that the template's position is
    // the one that holds.
    top->transform().SetLocalPosition(root.position);
    struct Added {
        Component* c;
        const TemplateComponent* tc;
        std::string where;
    };
    // Remembers each component with its JSON and element path, so the reference pass visits
    // exactly the instances made here and need not look them up again.
    std::vector<Added> added;
    for (auto& b : built) {
        for (size_t i = 0; i < b.node->components.size(); ++i) {
            const TemplateComponent& tc = b.node->components[i];
            Component* c = ComponentRegistry::AddTo(*b.obj, tc.type);
            if (!c) continue;  // checked at parse time
            std::string w = b.where + (b.where.empty() ? "" : ".") + "components[" + std::to_string(i) + "]";
            ReadVisitor(tc.fields, source, w, nullptr).Visit(*c);
            c->SetEnabled(tc.enabled);
            added.push_back({c, &tc, std::move(w)});
        }
    }
    // Paths start below the top object, and an empty path means the top object itself.
    auto resolve = [top](const std::string& path) -> GameObject* {
        if (path.empty()) return top;
        Transform* t = top->transform().Find(path);
        return t ? &t->gameObject() : nullptr;
    };
    // A reference that cannot be resolved is logged and ends this pass: references set before it
    // stay, later ones are not visited. The tree is still activated and returned, because the
    // error is caught here.
    try {
        for (auto& a : added) ReadVisitor(a.tc->fields, source, a.where, resolve).Visit(*a.c);
    } catch (const TemplateError& e) {
        Console::Error(e.what());
    }
    // Only now does the root get its own flag; a template with "active": false stays inactive for
    // the caller to switch on.
    top->SetActive(root.active);
    return top;
}

// Writes the keys that ParseNode reads, defaults included. A component's fields go beside "type"
// and "enabled" again, so the result can be passed back to FromJson.
Json NodeToJson(const TemplateNode& n) {
    Json j = Json::object();
    j["name"] = n.name;
    j["tag"] = n.tag;
    j["layer"] = n.layer;
    j["active"] = n.active;
    j["position"] = Json::array({n.position.x, n.position.y, n.position.z});
    j["rotation"] = n.rotation;
    j["scale"] = Json::array({n.scale.x, n.scale.y, n.scale.z});
    Json comps = Json::array();
    for (auto& c : n.components) {
        Json cj = Json::object();
        cj["type"] = c.type;
        cj["enabled"] = c.enabled;
        for (auto f = c.fields.begin(); f != c.fields.end(); ++f) cj[f.key()] = f.value();
        comps.push_back(std::move(cj));
    }
    j["components"] = std::move(comps);
    Json kids = Json::array();
    for (auto& k : n.children) kids.push_back(NodeToJson(k));
    j["children"] = std::move(kids);
    return j;
}

// `root` stays the same through the recursion, because references are stored as paths from the top
// of the captured tree. A reference that leads out of that tree is stored as null.
TemplateNode Capture(GameObject& o, GameObject& root) {
    TemplateNode n;
    n.name = o.Name();
    n.tag = o.Tag();
    n.layer = o.Layer();
    n.active = o.ActiveSelf();
    n.position = o.transform().LocalPosition();
    n.rotation = o.transform().LocalRotation();
    n.scale = o.transform().LocalScale();
    for (auto& c : o.Components()) {
        // Without a type name the registry could not create the component again, so it is left out
        // with a warning and the rest of the object is still captured.
        if (c->TypeName().empty()) {
            Console::Warn("Cannot copy component of unregistered type on '" + o.Name() + "'");
            continue;
        }
        TemplateComponent tc;
        tc.type = c->TypeName();
        tc.enabled = c->enabled();
        WriteVisitor(tc.fields, &root).Visit(*c);
        n.components.push_back(std::move(tc));
    }
    for (Transform* child : o.transform().Children()) n.children.push_back(Capture(child->gameObject(), root));
    return n;
}

} // namespace

std::shared_ptr<Template> Template::Parse(const std::string& text, const std::string& source) {
    std::string why;
    Json j = ParseJson(text, &why);
    // ParseJson reports bad text through a discarded value and `why`; it is turned into a
    // TemplateError here, so callers handle syntax and content errors alike.
    if (j.is_discarded()) Fail(source, "", "not valid JSON (" + why + ")");
    return FromJson(j, source);
}

std::shared_ptr<Template> Template::FromJson(const Json& json, const std::string& source) {
    auto t = std::make_shared<Template>();
    t->source_ = source;
    // The empty start path makes element paths begin with "children[0]" and no leading dot.
    t->root_ = ParseNode(json, source, "");
    return t;
}

std::shared_ptr<Template> Template::FromObject(GameObject& obj) {
    auto t = std::make_shared<Template>();
    // There is no file behind a captured object, so its name takes that place in later error
    // messages.
    t->source_ = obj.Name();
    t->root_ = Capture(obj, obj);
    return t;
}

GameObject* Template::Instantiate(Transform* parent) const { return InstantiateNode(root_, source_, parent); }

Json Template::ToJson() const { return NodeToJson(root_); }

// The temporary template lives to the end of the full expression, which covers the node pointers
// held during the build.
GameObject* Instantiate(GameObject& live, Transform* parent) { return Template::FromObject(live)->Instantiate(parent); }

GameObject* Instantiate(const Template& t, Transform* parent) { return t.Instantiate(parent); }

void BuildScene(const Json& scene, const std::string& source) {
    if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array())
        Fail(source, "", "a scene is an object with an \"objects\" array");
    // Parses every root before building the first, so an error in a later object throws before any
    // part of the scene exists.
    std::vector<TemplateNode> roots;
    const Json& objs = scene["objects"];
    for (size_t i = 0; i < objs.size(); ++i) roots.push_back(ParseNode(objs[i], source, "objects[" + std::to_string(i) + "]"));
    // Each root is instantiated by itself, so reference paths resolve within that root's tree and
    // not across roots.
    for (auto& r : roots) InstantiateNode(r, source, nullptr);
}

} // namespace eng
