#pragma once

class XEdit;
class XParamSlider;
class XSlider;

// The knob row that Knob belongs to, found among the binders of the knob's window; nullptr while
// the row is still being built or for a knob outside any row.
XParamSlider* KnobRow(const XSlider& knob);
// The number field of that row, or nullptr.
XEdit* KnobField(const XSlider& knob);
// The knob row whose number field is Field, or nullptr.
XParamSlider* FieldRow(const XEdit& field);
