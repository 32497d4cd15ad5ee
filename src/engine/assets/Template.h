#pragma once
// A template is a tree of scene objects with their components and serialized fields, read from a
// JSON file. Instantiating it builds the whole tree inactive, fills every field, resolves the
// references between its objects, and only then activates it, so each component's Awake and
// OnEnable see a complete object. Scenes are the same format with a list of root objects.
//
//   { "name": "Coin", "tag": "Untagged", "layer": 0, "active": true,
//     "position": [0, 0, 0], "rotation": 0, "scale": [1, 1, 1],
//     "components": [ { "type": "UnspawnTimer", "enabled": true, "timer": 2.5 } ],
//     "children": [ ... ] }
//
// A scene file is { "objects": [ <object>, ... ] }.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/serial/Json.h"

namespace eng {

// A template or scene that cannot be read: names the file and the element.
class TemplateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TemplateComponent {
    std::string type;
    bool enabled = true;
    Json fields = Json::object();
};

struct TemplateNode {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vec3 position{};
    float rotation = 0;
    Vec3 scale{1, 1, 1};
    std::vector<TemplateComponent> components;
    std::vector<TemplateNode> children;
};

class Template {
public:
    // Parses and checks a template: unknown component types and fields of the wrong type are
    // errors that name `source` and the element ("Units/C046.prefab: children[0].components[1].speed: ...").
    static std::shared_ptr<Template> Parse(const std::string& text, const std::string& source);
    static std::shared_ptr<Template> FromJson(const Json& json, const std::string& source);
    // Captures a live object and its children with every registered component's fields.
    static std::shared_ptr<Template> FromObject(GameObject& obj);

    // Builds the tree under `parent` (keeping the template's local values) and activates it.
    GameObject* Instantiate(Transform* parent = nullptr) const;
    Json ToJson() const;

    const TemplateNode& Root() const { return root_; }
    const std::string& Source() const { return source_; }

private:
    TemplateNode root_;
    std::string source_;
};

// Instantiates a live object (a clone with the same fields).
GameObject* Instantiate(GameObject& live, Transform* parent = nullptr);
GameObject* Instantiate(const Template& t, Transform* parent = nullptr);

// Builds a scene's root objects from a scene file's JSON.
void BuildScene(const Json& scene, const std::string& source);

} // namespace eng
