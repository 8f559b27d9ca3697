#include "fuzz/hostile_seeds.h"

#include <string_view>

namespace fernhollow::fuzz {
namespace {

// Terms in a flat chain: above the few thousand at which a recursive walk of
// the tree overflowed a sanitizer build's stack, small enough (tens of
// kilobytes) for a fuzzer input.
constexpr int kChainTerms = 6000;
// Calls deep for the recursions that end: far beyond any real story, well
// within a generous call-stack limit.
constexpr int kRecursionDepth = 5000;

struct chain_operator {
    std::string_view name;  // for the file name
    std::string_view spelling;
    std::string_view term;  // an operand that gives the operator something to do
};

// Every binary operator of the language, in its symbol and word spellings.
constexpr chain_operator kOperators[] = {
    {"plus", "+", "1"},
    {"minus", "-", "1"},
    {"times", "*", "1"},
    {"divide", "/", "1"},
    {"percent", "%", "7"},
    {"mod", " mod ", "7"},
    {"equal", "==", "1"},
    {"unequal", "!=", "1"},
    {"less", "<", "1"},
    {"greater", ">", "1"},
    {"at_most", "<=", "1"},
    {"at_least", ">=", "1"},
    {"and_symbol", "&&", "1"},
    {"and_word", " and ", "1"},
    {"or_symbol", "||", "0"},
    {"or_word", " or ", "0"},
    {"has_symbol", "?", "\"a\""},
    {"has_word", " has ", "\"a\""},
    {"hasnt_symbol", "!?", "\"b\""},
    {"hasnt_word", " hasnt ", "\"b\""},
    {"intersect", "^", "Colours"},
};

std::string chain(const chain_operator& op) {
    std::string expression;
    expression.reserve(static_cast<std::size_t>(kChainTerms) * (op.spelling.size() + op.term.size()));
    for (int i = 0; i < kChainTerms; ++i) {
        if (i > 0) expression += op.spelling;
        expression += op.term;
    }
    return expression;
}

// The chain as inline content and as a temporary's value, so that both ways
// an expression is compiled meet it.
std::string chain_story(const chain_operator& op) {
    const std::string expression = chain(op);
    std::string story = "LIST Colours = red, (green), blue\n";
    story += "{" + expression + "}\n";
    story += "~ temp t = " + expression + "\n";
    story += "{t}\n-> END\n";
    return story;
}

const std::string depth = std::to_string(kRecursionDepth);

}  // namespace

std::vector<hostile_seed> hostile_seeds() {
    std::vector<hostile_seed> seeds;
    for (const chain_operator& op : kOperators)
        seeds.push_back({"chain_" + std::string(op.name), chain_story(op), false});
    // A global's initial value must be a constant, so this one is refused, but
    // only after the whole chain has been parsed (and its tree freed).
    seeds.push_back({"chain_constant", "VAR v = " + chain(kOperators[0]) + "\n{v}\n", false});

    // Recursions that end: down and back up again.
    seeds.push_back({"recursion_function",
                     "{down(" + depth +
                         ")}\n"
                         "=== function down(n) ===\n"
                         "{ n > 0:\n"
                         "    ~ return down(n - 1) + 1\n"
                         "}\n"
                         "~ return 0\n",
                     true});
    seeds.push_back({"recursion_tunnel",
                     "-> dive(" + depth +
                         ") ->\nSurfaced.\n-> END\n"
                         "=== dive(n) ===\n"
                         "{ n > 0:\n"
                         "    -> dive(n - 1) ->\n"
                         "}\n"
                         "->->\n",
                     true});
    seeds.push_back({"recursion_thread",
                     "-> hub\n"
                     "=== hub ===\n"
                     "<- spin(" +
                         depth +
                         ")\n"
                         "+ [Stop] -> END\n"
                         "=== spin(n) ===\n"
                         "{ n > 0:\n"
                         "    <- spin(n - 1)\n"
                         "}\n"
                         "+ {n < 3} [Spun {n}] -> hub\n"
                         "-> DONE\n",
                     true});

    // Recursions that never end: only a limit on the call stack (or on the
    // steps a player takes) stops them.
    seeds.push_back({"endless_function",
                     "{f(1)}\n"
                     "=== function f(n) ===\n"
                     "~ return f(n + 1)\n",
                     true});
    seeds.push_back({"endless_tunnel",
                     "-> again ->\n-> END\n"
                     "=== again ===\n"
                     "Again.\n"
                     "-> again ->\n"
                     "->->\n",
                     true});
    seeds.push_back({"endless_thread",
                     "-> again\n"
                     "=== again ===\n"
                     "<- again\n"
                     "-> DONE\n",
                     true});
    return seeds;
}

}  // namespace fernhollow::fuzz
