#pragma once

#include <string>
#include <vector>

// A message echoed in a line of bounded size whatever it held, for a program telling the
// performer what it refused: the name cut when long, then its first numbers and how many
// there were.
std::string kelvraEchoedName(const std::string& name);
std::string kelvraEchoedNumbers(const std::vector<float>& numbers);
