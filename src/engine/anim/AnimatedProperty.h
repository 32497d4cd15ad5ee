#pragma once
// The binding between animation curves and the components that own the animated values.
//
// The animator writes transform channels ("position.x", "rotation", "scale.y", ...) and the active
// flag itself. Every other property of a curve is offered to the components of the curve's target
// object that implement this interface, in component order; the first one that returns true owns
// the channel from then on. Channel names used by the shipped content:
//   floats  "color.r" "color.g" "color.b" "color.a"  colour components (values above 1 allowed)
//           "alpha"                                    the same as "color.a"
//           "fill"                                     fill amount of an image, 0..1
//           any other name                             a float the component chooses to expose
//   sprite  "sprite"                                   a sprite resource path ("Units/C046/Arm")
// Sprite channels are written only when the key changes; float channels every evaluated frame.
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace eng {

// Writes one of the colour channels ("color.r" ... "color.a", "alpha") of `c`; false for other
// names. Values are kept as given (above 1 saturates only when drawn).
inline bool SetColorChannel(Color& c, std::string_view property, float value) {
    if (property == "color.r") c.r = value;
    else if (property == "color.g") c.g = value;
    else if (property == "color.b") c.b = value;
    else if (property == "color.a" || property == "alpha") c.a = value;
    else return false;
    return true;
}

class AnimatedProperty {
public:
    virtual ~AnimatedProperty() = default;
    // True when the component has the float channel `property` and took the value.
    virtual bool SetAnimatedFloat(std::string_view property, float value) {
        (void)property;
        (void)value;
        return false;
    }
    // True when the component has the sprite channel `property` and took the sprite.
    virtual bool SetAnimatedSprite(std::string_view property, const std::string& spritePath) {
        (void)property;
        (void)spritePath;
        return false;
    }
};

} // namespace eng
