#pragma once

#include <string>

#include "KelvraProgramSource.h"

// The readers behind kelvraReadProgram, one per format, each filling `source` or giving
// one line of why not.
bool kelvraReadModernGlsl(const std::string& path, const std::string& text,
                          KelvraProgramSource& source, std::string& error);
bool kelvraReadShadertoy(const std::string& path, const std::string& text,
                         KelvraProgramSource& source, std::string& error);
bool kelvraReadShadertoyExport(const std::string& path, const std::string& text,
                               KelvraProgramSource& source, std::string& error);
bool kelvraReadIsf(const std::string& path, const std::string& text, KelvraProgramSource& source,
                   std::string& error);
bool kelvraReadGlslViewer(const std::string& path, const std::string& text,
                          KelvraProgramSource& source, std::string& error);
