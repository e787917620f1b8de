#pragma once

#include <string>
#include <vector>

#include "KelvraParameters.h"
#include "KelvraProgramSource.h"

// The parameters a person changes while the player runs, through its panel or OSC: which
// of the effect's table are the program's own (its declared inputs and its own uniforms,
// not the ones the format sets), the ranges its uniforms' comments give, and the values
// set so far, which go back into the table of every new build of the program wherever the
// name and type still fit.
class PlayerParameters {
public:
    // After a build: the table gets the ranges the program's comments give its uniforms;
    // the names the program owns are kept for the panel.
    void takeProgram(const KelvraProgramSource& source, KelvraParameters& table);
    // The values set since the player started, into the new build's table. A parameter
    // that is gone, or now of another type or size, or whose value the new range refuses,
    // keeps its declared default and its value is forgotten.
    void restoreValues(KelvraParameters& table);
    // Sets the value as the table checks it (type, count, range) and keeps it, unless it is
    // an event, for later builds; false with the table's one-line reason.
    bool set(KelvraParameters& table, const std::string& name, const std::vector<float>& values,
             std::string& reason);

    // The program's own parameters, declared ones first, as the panel lists them.
    const std::vector<std::string>& names() const { return names_; }

private:
    struct Kept {
        std::string name;
        KelvraParameterType type;
        int componentCount;
        std::vector<float> values;
    };

    std::vector<std::string> names_;
    std::vector<Kept> kept_;
};
