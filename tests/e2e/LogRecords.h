// The activity log as the end-to-end tests read it: the header, then record
// lines, each matched whole.
#pragma once

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace e2e {

inline const std::string kLogHeader =
    "Журнал записи монитора.\r\n"
    "[Время][Использование процессора][Свободно физической памяти][Память, используемая ОС][Размер файла подкачки]\r\n";

// Hands `take` the match of each line after the header against `record`. A
// file that does not start with the header (`header` says in what form it is
// expected), a last line cut short and a line that is no record each add a
// failure.
template <typename Take>
void ForEachRecord(const std::string& file, const std::regex& record, const char* header, Take&& take) {
  if (file.compare(0, kLogHeader.size(), kLogHeader) != 0) {
    ADD_FAILURE() << "the file does not start with " << header << ":\n" << file.substr(0, kLogHeader.size());
    return;
  }
  if (file.size() < 2 || file.compare(file.size() - 2, 2, "\r\n") != 0) ADD_FAILURE() << "the last line is cut short";
  for (std::size_t at = kLogHeader.size(); at < file.size();) {
    std::size_t end = file.find("\r\n", at);
    if (end == std::string::npos) end = file.size();
    const std::string text = file.substr(at, end - at);
    std::smatch m;
    if (std::regex_match(text, m, record)) take(m);
    else ADD_FAILURE() << "not a record line: \"" << text << "\"";
    at = end + 2;
  }
}

}  // namespace e2e
