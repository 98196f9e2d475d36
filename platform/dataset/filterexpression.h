#pragma once

#include "platform/dataset/fieldtypes.h"

#include <memory>
#include <vector>

namespace kt::dataset {

// A row filter in the platform's filter syntax, compiled once against a field
// list and then evaluated per row:
//
//   expr  := term { 'or' term }            term := factor { 'and' factor }
//   factor:= 'not' factor | compare
//   compare := sum [ op sum | 'is' ['not'] 'null' | ['not'] 'in' '(' sum {',' sum} ')'
//                         | ['not'] 'like' sum ]        op := = <> < > <= >=
//   sum   := product { ('+'|'-') product }  product := unary { ('*'|'/') unary }
//   unary := '-' unary | primary
//   primary := number | 'text' | null | true | false | field | [field] | '(' expr ')'
//            | upper(expr) | lower(expr) | trim(expr)
//
// Comparisons with null are unknown, and an unknown condition hides the row.
// Text literals ending in '*' match by prefix unless partial compare is off.
class FilterExpression {
public:
    struct Options {
        bool caseInsensitive = false;
        bool noPartialCompare = false;
    };

    // Throws DataSetError with the position of the fault.
    FilterExpression(const QString &text, const FieldDefs &fields, Options options);
    ~FilterExpression();
    FilterExpression(FilterExpression &&) noexcept;
    FilterExpression &operator=(FilterExpression &&) noexcept;

    bool accepts(const std::vector<QVariant> &row) const;

    struct Node;

private:
    std::unique_ptr<Node> m_root;
    Options m_options;
};

} // namespace kt::dataset
