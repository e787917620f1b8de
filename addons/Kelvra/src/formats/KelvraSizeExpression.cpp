#include "KelvraSizeExpression.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// A recursive-descent reader over the expression's characters.
class Evaluator {
public:
    Evaluator(const std::string& text,
              const std::function<bool(const std::string&, double&)>& variable)
        : text_(text), variable_(variable) {}

    bool run(double& value, std::string& reason) {
        value = sum();
        skipSpace();
        if (error_.empty() && at_ != text_.size())
            error_ = "unexpected \"" + text_.substr(at_) + "\"";
        reason = error_;
        return error_.empty();
    }
    bool tooDeep() const { return tooDeep_; }

private:
    void skipSpace() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
    }
    bool take(char c) {
        skipSpace();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    double sum() {
        double value = product();
        for (;;) {
            if (take('+')) {
                value += product();
            } else if (take('-')) {
                value -= product();
            } else {
                return value;
            }
        }
    }
    double product() {
        double value = unary();
        for (;;) {
            if (take('*')) {
                value *= unary();
            } else if (take('/')) {
                value /= unary();
            } else {
                return value;
            }
        }
    }
    // Each bracket, call and sign reads what it holds one level deeper.
    bool deeper() {
        if (++depth_ <= kDeepestSizeExpression) return true;
        tooDeep_ = true;
        fail("nested more than " + std::to_string(kDeepestSizeExpression) + " deep");
        return false;
    }
    double nested(double (Evaluator::*read)()) {
        const double value = deeper() ? (this->*read)() : 0;
        --depth_;
        return value;
    }
    double unary() {
        if (take('-')) return -nested(&Evaluator::unary);
        if (take('+')) return nested(&Evaluator::unary);
        return primary();
    }
    std::string word() {
        std::string name;
        while (at_ < text_.size() &&
               (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_')) {
            name += text_[at_++];
        }
        return name;
    }
    double primary() {
        skipSpace();
        if (!error_.empty() || at_ >= text_.size()) return fail("the expression ends early");
        if (take('(')) {
            const double value = nested(&Evaluator::sum);
            if (!take(')')) return fail("a \"(\" is not closed");
            return value;
        }
        if (take('$')) {
            const std::string name = word();
            double value = 0;
            if (!variable_(name, value)) return fail("unknown variable $" + name);
            return value;
        }
        if (std::isdigit(static_cast<unsigned char>(text_[at_])) || text_[at_] == '.') {
            char* end = nullptr;
            const double value = std::strtod(text_.c_str() + at_, &end);
            at_ = static_cast<size_t>(end - text_.c_str());
            return value;
        }
        const std::string name = word();
        if (name.empty()) return fail("unexpected \"" + text_.substr(at_) + "\"");
        return function(name);
    }
    double function(const std::string& name) {
        std::vector<double> arguments;
        if (!take('(')) return fail("unknown name " + name);
        if (!take(')')) {
            do {
                arguments.push_back(nested(&Evaluator::sum));
            } while (take(','));
            if (!take(')')) return fail("a \"(\" is not closed");
        }
        const size_t count = arguments.size();
        const auto one = [&](double (*f)(double)) {
            return count == 1 ? f(arguments[0]) : fail(name + " takes one value");
        };
        const auto two = [&](double (*f)(double, double)) {
            return count == 2 ? f(arguments[0], arguments[1]) : fail(name + " takes two values");
        };
        if (name == "floor") return one(std::floor);
        if (name == "ceil") return one(std::ceil);
        if (name == "round") return one(std::round);
        if (name == "abs") return one(std::fabs);
        if (name == "sqrt") return one(std::sqrt);
        if (name == "min") return two(std::fmin);
        if (name == "max") return two(std::fmax);
        if (name == "pow") return two(std::pow);
        return fail("unknown function " + name);
    }
    double fail(const std::string& why) {
        if (error_.empty()) error_ = why;
        at_ = text_.size();
        return 0;
    }

    const std::string& text_;
    const std::function<bool(const std::string&, double&)>& variable_;
    size_t at_ = 0;
    int depth_ = 0;
    bool tooDeep_ = false;
    std::string error_;
};

}  // namespace

bool kelvraEvaluateSizeExpression(const std::string& expression,
                                  const std::function<bool(const std::string&, double&)>& variable,
                                  double& value, std::string& reason) {
    Evaluator evaluator(expression, variable);
    return evaluator.run(value, reason);
}

bool kelvraSizeExpressionIsTooDeep(const std::string& expression) {
    const std::function<bool(const std::string&, double&)> anyVariable =
        [](const std::string&, double& value) { return value = 1, true; };
    Evaluator evaluator(expression, anyVariable);
    double value = 0;
    std::string reason;
    evaluator.run(value, reason);
    return evaluator.tooDeep();
}
