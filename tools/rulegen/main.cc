// seg_rulegen: reads the rules file and writes the scanner's tables.
//   seg_rulegen RULES_FILE OUTPUT_FILE
// The rules file is named in the output as given, so the build passes it
// relative to the source tree. Exit status: 0 written, 1 a fault in the rules
// or a file that could not be read or written, 2 bad usage.
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/rulegen/table_writer.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "Usage: seg_rulegen RULES_FILE OUTPUT_FILE\n");
    return 2;
  }
  std::string tables;
  try {
    tables = rulegen::generate_tables(rulegen::read_file_text(argv[1]), argv[1]);
  } catch (const rulegen::RuleError& error) {
    std::fprintf(stderr, "seg_rulegen: %s\n", error.what());
    return 1;
  }
  std::ofstream output(argv[2], std::ios::binary | std::ios::trunc);
  output << tables;
  output.close();
  if (!output) {
    std::fprintf(stderr, "seg_rulegen: cannot write '%s'\n", argv[2]);
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
