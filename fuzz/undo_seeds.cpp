// Writes the undo fuzz target's seeds into the directory its argument
// names: each forged journal of undo_night.h, read by the target as a
// journal over the night's files (its last byte, 3, chooses that form).
#include <filesystem>
#include <fstream>
#include <iostream>

#include "undo_night.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: undo_seeds DIRECTORY\n";
    return 2;
  }
  const std::filesystem::path directory(argv[1]);
  std::filesystem::create_directories(directory);
  const std::vector<std::string> journals = grmaint::fuzzing::forgedJournals();
  for (std::size_t i = 0; i < journals.size(); ++i) {
    std::ofstream out(directory / ("forged-" + std::to_string(i)), std::ios::binary);
    out << journals[i] << '\3';
  }
  return 0;
}
