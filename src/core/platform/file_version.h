// Embeds a program's version in its file, where FileVersionText finds it (Linux files carry
// no version resource). Use once per executable or library, at namespace scope:
//   MBTQ_EMBED_FILE_VERSION("1.0.0.0");
#pragma once

#define MBTQ_FILE_VERSION_MARKER "MBTQ-FILE-VERSION:"

#define MBTQ_EMBED_FILE_VERSION(version) \
  [[gnu::used]] static constexpr char kMbtqEmbeddedVersion[] = MBTQ_FILE_VERSION_MARKER version
