// The front end's build output, generated into the executable by shell/embed.
#pragma once

#include <quillmere/shell/embedded_files.hpp>

namespace quillmere::embedded {

const shell::EmbeddedTable& front_end_table() noexcept;

}  // namespace quillmere::embedded
