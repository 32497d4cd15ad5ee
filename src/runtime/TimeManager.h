#pragma once
// A scene component kept once across scenes; a second copy removes itself.
#include <string>

#include "engine/core/Component.h"

namespace wg {

class TimeManager : public eng::Component {
public:
    static TimeManager* Instance() { return instance_.Get(); }
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    const std::string& getCurrentDateNow() const { return _currentDate; }
    const std::string& getCurrentTimeNow() const { return _currentTime; }

private:
    static inline eng::Ref<TimeManager> instance_;
    std::string _currentDate;
    std::string _currentTime;
};

} // namespace wg
