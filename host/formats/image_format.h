// Which compressed image a file is, told by its first bytes: what the
// openers and the readers of its audio agree on.
#pragma once

enum class ImageFormat { None, Flac, WavPack };
