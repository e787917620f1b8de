#pragma once

#include <string>

// The whole text as a finite decimal number: an optional sign, digits with an optional
// fraction ("0.5", ".5", "5."), an optional exponent ("1e-3"), nothing before or after it.
// Hexadecimal, "inf", "nan" and numbers beyond a float's range are refused; `value` is set
// only when the text is taken.
bool readDecimal(const std::string& text, float& value);
