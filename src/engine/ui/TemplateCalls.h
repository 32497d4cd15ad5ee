#pragma once
// Calls named in templates for control events: "Path/To/Object:Type.Method" or with an argument,
// "Other:Type.Method(3)" (int, float, true/false or text; quotes optional). The path is looked up
// from the root of the control's tree (an empty path is the control's own object); the method is
// one registered for Type in the component registry. Unknown paths, types or methods warn when
// the call runs.
#include <functional>
#include <string>

#include "engine/core/ComponentRegistry.h"

namespace eng {

class Component;

// The call bound to `owner`'s tree: it passes its own argument when the text names one, otherwise
// the argument it is run with (a toggle's new value). Returns an empty function, with a warning,
// when the text is not of the Path:Type.Method form.
std::function<void(const MethodArg&)> BindTemplateCall(Component& owner, const std::string& call);

} // namespace eng
