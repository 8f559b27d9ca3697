/*
 * Maps each expression operator to fixed text for messages, through one stateless switch.
 */
#include "compiler/syntax.h"

namespace ink::compiler::syntax {

// The views show string literals, which last for the whole run, so a caller may keep one without
// copying it.
std::string_view operator_name(operator_kind op) {
    switch (op) {
        case operator_kind::negate:
            return "-";
        case operator_kind::logical_not:
            return "not";
        case operator_kind::add:
            return "+";
        // The same text as negate, so a name alone can't be mapped back to its operator.
        case operator_kind::subtract:
            return "-";
        case operator_kind::multiply:
            return "*";
        case operator_kind::divide:
            return "/";
        // One spelling stands for both: an expression written with `mod` is also reported as "%".
        case operator_kind::modulo:
            return "%";
        case operator_kind::equal:
            return "==";
        case operator_kind::not_equal:
            return "!=";
        case operator_kind::less:
            return "<";
        case operator_kind::greater:
            return ">";
        case operator_kind::less_or_equal:
            return "<=";
        case operator_kind::greater_or_equal:
            return ">=";
        case operator_kind::logical_and:
            return "and";
        case operator_kind::logical_or:
            return "or";
        case operator_kind::has:
            return "has";
        case operator_kind::hasnt:
            return "hasnt";
        case operator_kind::intersection:
            return "^";
    }
    // Reached only by a value without a case above; with no default label, compilers can warn when
    // a new operator is left out.
    return "?";
}

}  // namespace ink::compiler::syntax
