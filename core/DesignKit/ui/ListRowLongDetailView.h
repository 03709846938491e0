#pragma once

#include "core/DesignKit/ui/ListRowView.h"

namespace quillmar {

// A row for a detail that may run long; it looks exactly like a `ListRowView` with the same texts,
// and keeps its own name so screens say what they expect of the detail.
class ListRowLongDetailView : public ListRowView {
    Q_OBJECT

public:
    using ListRowView::ListRowView;
};

} // namespace quillmar
