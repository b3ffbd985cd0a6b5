#pragma once

namespace widgets {
class TTsCustomDBGrid;
}

namespace corelink {

// Stretches the grid's columns to its client width, each keeping its share of
// the old total. A grid without fields, or whose columns are all 0 wide, is left alone.
void ReCalGridSize(widgets::TTsCustomDBGrid &grid);

} // namespace corelink
