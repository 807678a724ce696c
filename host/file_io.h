// Reading the beginning (or all) of an input file, with the system's reason
// when it cannot be read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Up to maxBytes from the start of the file, and the file's full size.
bool readFileHead(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes,
                  uint64_t& fileSize, std::string& error);

bool fileSizeOf(const std::string& path, uint64_t& size, std::string& error);

// Up to `count` bytes from `offset` on (fewer at the end of the file).
bool readFileAt(const std::string& path, uint64_t offset, size_t count, std::vector<uint8_t>& bytes,
                std::string& error);
