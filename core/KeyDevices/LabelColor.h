#pragma once

namespace quillmar {

// Which of the design's two text colours a status label takes; screens map it to the palette.
enum class LabelColor { primary, secondary };

} // namespace quillmar
