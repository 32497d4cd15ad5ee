/*
 * Hands out scene objects by name, reusing returned ones before building new ones from templates,
 * and takes them back at once or after a delay. Both sets share the helpers TakeFrom, ReturnTo and
 * Clear, and the object's name links a return to its pool. What came from Take belongs back
 * through Unspawn, and what came from TakeRole through UnspawnRole, because each looks in its own
 * set. Init must run before delayed returns can wait, since the manager's component carries their
 * routines. The two components at the end time the return or destruction of their own object.
 */
#include "runtime/ObjectPoolManager.h"

#include <algorithm>

#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "runtime/Debug.h"
#include "runtime/ResourcesLoader.h"

namespace wg {

namespace {

// Templates come through the resource loader: its cache, the built-in resources and packs.
std::shared_ptr<const eng::Template> LoadTemplate(const std::string& path) {
    auto t = ResourcesLoader::LoadTemplate(path);
    // An error is logged here only when the path does not exist at all; callers still have to
    // handle null in either case.
    if (!t && !eng::Resources::Exists(path)) Debug::LogError("Template not found: " + path);
    return t;
}

eng::GameObject* TakeFrom(std::map<std::string, ObjectPoolManager::Pool>& set, const std::string& path,
                          const std::string& name, const std::string& aliasesName) {
    if (name.empty()) return nullptr;
    // The alias names the pool and the object, while path and name still choose the template. With
    // path "Fx/", name "Hit" and alias "HitRed", the template is "Fx/Hit" and the pool "HitRed".
    // Path and name are joined directly, so the path must bring its own separator.
    const std::string& key = aliasesName.empty() ? name : aliasesName;
    ObjectPoolManager::Pool& pool = set[key];
    while (!pool.available.empty()) {
        // Copied, not referenced, because the erase on the next line would leave a reference to
        // the front element dangling. Each pass removes one entry, so the loop ends even if none
        // is usable.
        eng::Ref<eng::GameObject> next = pool.available.front();
        pool.available.erase(pool.available.begin());
        if (eng::GameObject* obj = next.Get(); obj && !obj->IsPendingDestroy()) {
            obj->SetActive(true);
            return obj;
        }
        Debug::LogError("no object " + path + name + " found.");
    }
    auto tmpl = LoadTemplate(path + name);
    if (!tmpl) return nullptr;
    eng::GameObject* obj = tmpl->Instantiate();
    // ReturnTo finds the pool by this name, so an object renamed while in use would be filed under
    // another pool.
    obj->SetName(key);
    pool.allObject.emplace_back(obj);
    pool.totalObjCount += 1;
    return obj;
}

void ReturnTo(std::map<std::string, ObjectPoolManager::Pool>& set, eng::GameObject* obj) {
    if (!obj) {
        Debug::Log("Unspawn null gameobject");
        return;
    }
    ObjectPoolManager::Pool& pool = set[obj->Name()];
    eng::Ref<eng::GameObject> ref(obj);
    if (std::find(pool.available.begin(), pool.available.end(), ref) != pool.available.end()) return;
    pool.available.push_back(ref);
    obj->SetActive(false);
    // Without a manager, or when the object is already being destroyed, it keeps its current
    // parent. It still waits in the pool, and TakeFrom drops it later if it is gone by then.
    if (eng::Transform* home = ObjectPoolManager::thisT(); home && !obj->IsPendingDestroy())
        obj->transform().SetParent(home, false);
    obj->transform().SetPosition({0, 0, 0});
}

// Walks allObject rather than available, so objects still in use are destroyed along with the
// waiting ones. Callers must not rely on pointers they took earlier once this has run.
void Clear(std::map<std::string, ObjectPoolManager::Pool>& set) {
    for (auto& [name, pool] : set) {
        for (auto& ref : pool.allObject)
            if (eng::GameObject* obj = ref.Get()) eng::World::Destroy(obj);
        pool.available.clear();
        pool.allObject.clear();
        pool.totalObjCount = 0;
    }
    set.clear();
}

} // namespace

// Null until Init has run and again once the manager's object is gone, so callers have to test it.
eng::Transform* ObjectPoolManager::thisT() {
    ObjectPoolManager* m = opm.Get();
    return m ? &m->transform() : nullptr;
}

void ObjectPoolManager::Init() {
    eng::GameObject* obj = eng::World::Create("ObjectPoolManager");
    opm = eng::Ref<ObjectPoolManager>(obj->AddComponent<ObjectPoolManager>());
}

void ObjectPoolManager::Start() { Debug::Log("--->>>PollManager "); }

eng::GameObject* ObjectPoolManager::Take(const std::string& path, const std::string& name, const std::string& aliasesName) {
    return TakeFrom(gameObjPool, path, name, aliasesName);
}

eng::GameObject* ObjectPoolManager::TakeRole(const std::string& path, const std::string& name, const std::string& aliasesName, bool) {
    return TakeFrom(roleGameObjPool, path, name, aliasesName);
}

void ObjectPoolManager::Unspawn(eng::GameObject* obj) { ReturnTo(gameObjPool, obj); }

void ObjectPoolManager::UnspawnRole(eng::GameObject* obj) { ReturnTo(roleGameObjPool, obj); }

// Takes a Ref instead of a pointer because the object may be destroyed during the wait.
eng::Routine ObjectPoolManager::UnspawnLater(eng::Ref<eng::GameObject> obj, float duration) {
    co_await eng::WaitForSeconds{duration};
    // Gone meanwhile: nothing to return.
    if (eng::GameObject* live = obj.Get()) Unspawn(live);
}

void ObjectPoolManager::Unspawn(eng::GameObject* obj, float duration) {
    ObjectPoolManager* m = opm.Get();
    if (!m) {
        Debug::LogError("ObjectPoolManager is not initialised; returning at once");
        Unspawn(obj);
        return;
    }
    // Started on the manager, not on the object, so the wait is not tied to the object's own
    // component.
    m->StartRoutine(m->UnspawnLater(eng::Ref<eng::GameObject>(obj), duration));
}

void ObjectPoolManager::ClearPool() { Clear(gameObjPool); }

// Clears both sets, the general one first, so clearing units also destroys the other pooled
// objects.
void ObjectPoolManager::ClearRolePool(bool) {
    ClearPool();
    Clear(roleGameObjPool);
}

void Unspawner::Update() {
    // Zero means no timer is set. It is reset before the return so that a later Update does not
    // return the object again.
    if (unspawnTime != 0 && eng::Time::time() >= unspawnTime) {
        unspawnTime = 0;
        Unspawn();
    }
}

// OnEnable clears the timer, so set it after the object has been activated, for instance after
// Take. A call with 2 at time 10 returns the object in the first Update at or after 12.
void Unspawner::SetTimer(float dt) { unspawnTime = eng::Time::time() + dt; }
void Unspawner::Unspawn() { ObjectPoolManager::Unspawn(&gameObject()); }
void Unspawner::UnspawnTime(float t) { ObjectPoolManager::Unspawn(&gameObject(), t); }
// Returns the whole object that this component's object hangs under; without a parent nothing
// happens.
void Unspawner::UnspawnParent() {
    if (eng::Transform* p = transform().Parent()) ObjectPoolManager::Unspawn(&p->gameObject());
}
void Unspawner::UnspawnParentTime(float t) {
    if (eng::Transform* p = transform().Parent()) ObjectPoolManager::Unspawn(&p->gameObject(), t);
}
void Unspawner::Fields(eng::FieldVisitor& v) { v.Field("unspawnTime", unspawnTime); }

void UnspawnTimer::OnEnable() {
    armed_ = false;
    if (!destroy) {
        // A routine of its own, so that it ends when the object goes back early (a delivery that
        // returns itself, a pool being cleared) and never takes back the object's next use.
        StartRoutine(ReturnLater(timer));
    } else {
        // With the default 0.5 and an activation at time 10 this is 10.5, and the first Update
        // later than that destroys the object.
        destroyTimer = eng::Time::time() + timer;
        armed_ = true;
    }
}

eng::Routine UnspawnTimer::ReturnLater(float seconds) {
    co_await eng::WaitForSeconds{seconds};
    ObjectPoolManager::Unspawn(&gameObject());
}

void UnspawnTimer::Update() {
    if (armed_ && eng::Time::time() > destroyTimer) {
        // Disarmed first, so another Update before the object is gone does not request its
        // destruction again.
        armed_ = false;
        eng::World::Destroy(&gameObject());
    }
}

void UnspawnTimer::Fields(eng::FieldVisitor& v) {
    v.Field("timer", timer);
    v.Field("destroy", destroy);
}

void RegisterPoolComponents() {
    using eng::ComponentRegistry;
    using eng::MethodArg;
    ComponentRegistry::Register<ObjectPoolManager>("ObjectPoolManager");
    ComponentRegistry::Register<Unspawner>("Unspawner");
    ComponentRegistry::Register<UnspawnTimer>("UnspawnTimer");
    // An event may carry its number as an int, so 2 becomes 2.0. An argument of another type gives
    // 0, which means a delay of zero seconds.
    auto argFloat = [](const MethodArg& a) {
        if (auto* f = std::get_if<float>(&a)) return *f;
        if (auto* i = std::get_if<int>(&a)) return static_cast<float>(*i);
        return 0.f;
    };
    ComponentRegistry::Method<Unspawner>("Unspawner", "Unspawn", [](Unspawner& u, const MethodArg&) { u.Unspawn(); });
    ComponentRegistry::Method<Unspawner>("Unspawner", "UnspawnTime", [argFloat](Unspawner& u, const MethodArg& a) { u.UnspawnTime(argFloat(a)); });
    ComponentRegistry::Method<Unspawner>("Unspawner", "UnspawnParent", [](Unspawner& u, const MethodArg&) { u.UnspawnParent(); });
    ComponentRegistry::Method<Unspawner>("Unspawner", "UnspawnParentTime", [argFloat](Unspawner& u, const MethodArg& a) { u.UnspawnParentTime(argFloat(a)); });
}

} // namespace wg
