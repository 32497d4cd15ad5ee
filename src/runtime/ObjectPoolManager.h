#pragma once
// Named pools of scene objects: units in one set, everything else in another. An instance carries
// its pool's name as its object name, and returning an object files it under the pool of that name.
//
// Beyond handing out and taking back, the pools guard against two ways of losing objects: an entry
// destroyed while it waited (a pool cleared while the object was out, say) is dropped and the next
// one tried, and returning an object that is already waiting in its pool is ignored, so one object
// is never handed out twice. Returned objects are put back under the manager's object, so that
// they no longer move or die with whatever they were attached to.
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace wg {

class ObjectPoolManager : public eng::Component {
public:
    struct Pool {
        std::vector<eng::Ref<eng::GameObject>> available;  // the next one first
        std::vector<eng::Ref<eng::GameObject>> allObject;
        int totalObjCount = 0;
    };

    static inline std::map<std::string, Pool> gameObjPool;
    static inline std::map<std::string, Pool> roleGameObjPool;
    static inline eng::Ref<ObjectPoolManager> opm;
    static eng::Transform* thisT();

    // Creates the manager's scene object; called when the main scene starts.
    static void Init();
    static eng::GameObject* Take(const std::string& path, const std::string& name, const std::string& aliasesName = "");
    static eng::GameObject* TakeRole(const std::string& path, const std::string& name, const std::string& aliasesName = "",
                                     bool isUpdate = false);
    static void Unspawn(eng::GameObject* obj);
    static void UnspawnRole(eng::GameObject* obj);
    static void Unspawn(eng::GameObject* obj, float duration);
    static void ClearPool();
    static void ClearRolePool(bool isExitUnreal = true);

    void Start() override;

private:
    eng::Routine UnspawnLater(eng::Ref<eng::GameObject> obj, float duration);
};

// Returns its object to the pool when its time comes; animation events call its methods by name.
class Unspawner : public eng::Component {
public:
    float unspawnTime = 0;
    void OnEnable() override { unspawnTime = 0; }
    void Update() override;
    void SetTimer(float dt);
    void Unspawn();
    void UnspawnTime(float t);
    void UnspawnParent();
    void UnspawnParentTime(float t);
    void Fields(eng::FieldVisitor& v) override;
};

// Returns (or destroys) its object a fixed time after each activation.
class UnspawnTimer : public eng::Component {
public:
    float timer = 0.5f;
    bool destroy = false;
    float destroyTimer = 0;
    void OnEnable() override;
    void Update() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    eng::Routine ReturnLater(float seconds);
    bool armed_ = false;
};

void RegisterPoolComponents();

} // namespace wg
