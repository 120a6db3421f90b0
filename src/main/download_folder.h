// The update download folder and its files, guarded against links and foreign owners.
#pragma once

#include <filesystem>
#include <string>

#include "support/result.h"

// $TMPDIR (or "/tmp") joined with "zelto-update".
std::filesystem::path download_folder_path();

// Creates the folder 0700 (missing parents as usual) or narrows an own real directory to
// 0700; a link or another owner's folder is "Permission denied", a file in its place
// "File exists". Errors are os-error texts.
support::Status<> prepare_download_folder(const std::filesystem::path& folder);

// Creates or empties the file, never through a link.
support::Status<> create_empty_file(const std::filesystem::path& file);

// Appends all bytes to an existing file, never through a link.
support::Status<> append_to_file(const std::filesystem::path& file, const uint8_t* data,
                                 std::size_t size);
