#pragma once

#include <functional>
#include <string>

// Evaluates a size expression such as "$WIDTH/2.0" or "floor($HEIGHT * $scale) + 1":
// numbers, $NAME variables (looked up through `variable`, which gives false for a name it
// does not know), + - * / with parentheses and unary minus, and the functions floor,
// ceil, round, abs, sqrt, min, max and pow. False with a reason when it cannot.
bool kelvraEvaluateSizeExpression(const std::string& expression,
                                  const std::function<bool(const std::string&, double&)>& variable,
                                  double& value, std::string& reason);

// How deep an expression's brackets, function calls and signs may nest: far beyond any
// size a program writes, and shallow enough that reading it never runs out of stack.
constexpr int kDeepestSizeExpression = 64;

// Whether the expression nests deeper than kDeepestSizeExpression, which
// kelvraEvaluateSizeExpression refuses whatever its variables are.
bool kelvraSizeExpressionIsTooDeep(const std::string& expression);
