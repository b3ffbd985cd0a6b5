/*
 * Rescales the columns in proportion so that, together with their grid lines, they fill the client
 * width exactly.
 */
#include "corelinkforms/gridsize.h"

#include "components/widgets/grid/tscustomdbgrid.h"

#include <algorithm>

namespace corelink {

using namespace widgets;

void ReCalGridSize(TTsCustomDBGrid &grid)
{
    const int n = std::min(grid.GetFieldCount(), grid.Columns().Count());
    if (n <= 0)
        return;
    qint64 sum = 0;
    for (int i = 0; i < n; ++i)
        sum += grid.Columns()[i]->Width();
    if (sum <= 0)
        return;
    const bool lines = (grid.Options() & dgColLines) != 0;
    const int client = grid.ClientWidth();
    const qint64 share = client - (lines ? n : 0);
    int total = 0;
    for (int i = 0; i < n - 1; ++i) {
        const qint64 old = grid.Columns()[i]->Width();
        // Rounded half up, in integers.
        const int width = int((2 * share * old + sum) / (2 * sum));
        grid.Columns()[i]->SetWidth(width);
        total += width + (lines ? 1 : 0);
    }
    // The last column takes the remainder, so rounding leaves no gap: a client width of 100, no
    // lines and three columns of 50 give 33, 33 and 34.
    grid.Columns()[n - 1]->SetWidth(client - total - (lines ? 1 : 0));
}

} // namespace corelink
