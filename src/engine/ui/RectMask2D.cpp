/*
 * Exposes the padding to field visitors under the name "padding".
 */
#include "engine/ui/RectMask2D.h"

#include "engine/core/Fields.h"

namespace eng {

void RectMask2D::Fields(FieldVisitor& v) { v.Field("padding", padding); }

} // namespace eng
