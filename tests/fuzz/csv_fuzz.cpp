// The CSV reader: any text is either refused with a place inside it, or gives rows that,
// written back and read again, are the same rows. Each row read as an import row (in the stored
// form or verbatim) is either refused or gives a record that, exported and imported again, stays
// the same record.
#include "tests/fuzz/fuzz_target.h"
#include "tools/csv.h"
#include "tools/record_csv.h"

namespace acdir::fuzzing {

void fuzzOne(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = bytesOf(data, size);
  const CsvTable table = readCsv(text);
  if (table.error) {
    require(table.error->row >= 1 && table.error->column >= 1, "a refusal names its place");
    require(table.error->row == table.rows.size() + 1, "rows stop before the refused one");
  }
  std::string written;
  for (const CsvRow& row : table.rows) written += csvRecord(row.fields);
  const CsvTable reread = readCsv(written);
  require(!reread.error, "what the writer writes reads back");
  require(reread.rows.size() == table.rows.size(), "as many rows");
  for (std::size_t i = 0; i < table.rows.size(); ++i) {
    require(reread.rows[i].fields == table.rows[i].fields, "the same fields");
    require(table.rows[i].row == i + 1, "rows count from 1");
  }
  std::string why;
  const CsvColumns columns = *csvColumns(CsvRow{1, csvHeader()}, why);
  const ImportForm form{size % 2 == 0, size % 3 == 0};
  for (const CsvRow& row : table.rows) {
    const ImportedRow record = importedRow(row, columns, form);
    if (!record.problems.empty() || record.recordNumber == 0) continue;
    const CsvRow exported{row.row, exportedRow(record.recordNumber, record.values)};
    const ImportedRow back = importedRow(exported, columns, ImportForm{false, form.verbatim});
    require(back.problems.empty() &&
                encodeRecord(back.values).bytes == encodeRecord(record.values).bytes &&
                back.recordNumber == record.recordNumber,
            "an imported record exports and imports as itself");
  }
}

}  // namespace acdir::fuzzing
