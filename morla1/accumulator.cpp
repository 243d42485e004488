// The built-in example: adds up 1 to 10 and writes the series and the sum into the memo by line.
#include "morla1/Form1.h"

#include <array>
#include <string>
#include <vector>

namespace {

constexpr std::array<std::int32_t, 10> series{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
constexpr std::int32_t prepared_lines = 200;

// The example writes into lines that prepare_memo made; writing never adds one.
void write_line(const std::string& text) {
    Form1->Memo1->Lines().PutString(line_cursor, text);
    ++line_cursor;
}

}  // namespace

void prepare_memo() {
    set_excuse("(original example)");
    Form1->Memo1->Lines().Clear();
    for (std::int32_t i = 0; i < prepared_lines; ++i) Form1->Memo1->Lines().Add("");
}

std::int32_t accumulator_example() {
    write_line(" ========== Accumulator Example =========");
    const std::vector<std::int32_t> values(series.begin(), series.end());
    std::int32_t sum = 0;
    for (const std::int32_t v : values) sum += v;

    write_line("For the series: ");
    vcl::TMemoLines& lines = Form1->Memo1->Lines();
    for (const std::int32_t v : values)
        lines.PutString(line_cursor, lines.Strings(line_cursor) + std::to_string(v) + " ");
    ++line_cursor;

    write_line(" where N = 10.");
    write_line("The sum = (N*N + N)/2 = " + std::to_string(sum));
    return 0;
}
