#include "support/figurereader.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace testsupport {

namespace {

constexpr int kGridW = 12;
constexpr int kGridH = 18;
const QString kCharacters = QStringLiteral("0123456789,.-:#");

// A glyph's dark pixels inside its ink box, and that box.
struct Glyph
{
    QRect box;
    std::vector<bool> grid; // kGridW x kGridH, resampled from the box
};

bool isDark(const QImage &image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 200;
}

std::vector<bool> resample(const QImage &image, const QRect &box)
{
    std::vector<bool> grid(size_t(kGridW * kGridH), false);
    for (int gy = 0; gy < kGridH; ++gy)
        for (int gx = 0; gx < kGridW; ++gx) {
            const int x0 = box.left() + gx * box.width() / kGridW, x1 = box.left() + (gx + 1) * box.width() / kGridW;
            const int y0 = box.top() + gy * box.height() / kGridH, y1 = box.top() + (gy + 1) * box.height() / kGridH;
            int dark = 0, all = 0;
            for (int y = y0; y <= std::max(y0, y1 - 1); ++y)
                for (int x = x0; x <= std::max(x0, x1 - 1); ++x) {
                    ++all;
                    dark += isDark(image, x, y);
                }
            grid[size_t(gy * kGridW + gx)] = 2 * dark >= all;
        }
    return grid;
}

// The glyphs of the strip, left to right, with the rules taken out. The strip is a line's
// height, taller than the glyphs, so a glyph is never taken for a rule nor touches its edges.
std::vector<Glyph> cutGlyphs(const QImage &source, const QRect &strip)
{
    QImage image = source.copy(strip).convertToFormat(QImage::Format_RGB32);
    // A border crosses the whole strip (vertical) or runs far longer than a glyph is wide (horizontal).
    for (int x = 0; x < image.width(); ++x) {
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            dark += isDark(image, x, y);
        if (dark >= image.height() * 9 / 10)
            for (int y = 0; y < image.height(); ++y)
                image.setPixel(x, y, qRgb(255, 255, 255));
    }
    const int longRun = image.height() * 5 / 2;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width();) {
            int end = x;
            while (end < image.width() && isDark(image, end, y))
                ++end;
            if (end - x > longRun)
                for (int k = x; k < end; ++k)
                    image.setPixel(k, y, qRgb(255, 255, 255));
            x = std::max(end, x + 1);
        }
    std::vector<Glyph> glyphs;
    int x = 0;
    while (x < image.width()) {
        const auto inked = [&](int col) {
            for (int y = 0; y < image.height(); ++y)
                if (isDark(image, col, y))
                    return true;
            return false;
        };
        if (!inked(x)) {
            ++x;
            continue;
        }
        const int left = x;
        while (x < image.width() && inked(x))
            ++x;
        int top = image.height(), bottom = -1;
        for (int col = left; col < x; ++col)
            for (int y = 0; y < image.height(); ++y)
                if (isDark(image, col, y)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        const QRect box(QPoint(left, top), QPoint(x - 1, bottom));
        // What the strip's edges cut belongs to the lines above and below (a border's end).
        if (top > 0 && bottom < image.height() - 1)
            glyphs.push_back({ box, resample(image, box) });
    }
    return glyphs;
}

struct Shape
{
    double top, bottom, width; // in digit heights, from the baseline
    std::vector<bool> grid;
    QChar character;
};

Shape shapeOf(const Glyph &g, double baseline, double height, QChar character = {})
{
    return { (g.box.top() - baseline) / height, (g.box.bottom() + 1 - baseline) / height, g.box.width() / height, g.grid,
        character };
}

// Each character drawn alone in `font`, as shapes measured against its own "0".
std::vector<Shape> templates(const QFont &font)
{
    const int size = std::max(QFontMetrics(font).height(), 8) * 3;
    std::vector<Shape> out;
    double baseline = 0, height = 1;
    for (int pass = 0; pass < 2; ++pass)
        for (const QChar c : (pass == 0 ? QStringLiteral("0") : kCharacters)) {
            QImage image(size, size, QImage::Format_RGB32);
            image.fill(Qt::white);
            {
                QPainter p(&image);
                p.setFont(font);
                p.setPen(Qt::black);
                p.drawText(QPointF(size / 3.0, size * 2.0 / 3.0), QString(c));
            }
            const std::vector<Glyph> g = cutGlyphs(image, image.rect());
            if (g.empty())
                continue;
            QRect box = g.front().box;
            for (const Glyph &part : g)
                box = box.united(part.box);
            const Glyph whole { box, resample(image, box) };
            if (pass == 0) {
                baseline = box.bottom() + 1;
                height = box.height();
            } else {
                out.push_back(shapeOf(whole, baseline, height, c));
            }
        }
    return out;
}

} // namespace

QString readFigure(const QImage &picture, const QRect &strip, const QFont &font)
{
    const std::vector<Glyph> glyphs = cutGlyphs(picture, strip.intersected(picture.rect()));
    if (glyphs.empty())
        return QString();
    // The line's digits are its tallest glyphs: they give the size and the baseline.
    const auto stroke = [](const Glyph &g) { return g.box.width() * 6 < g.box.height(); }; // a border's
    int tallest = 0;
    for (const Glyph &g : glyphs)
        if (!stroke(g))
            tallest = std::max(tallest, g.box.height());
    std::vector<int> heights, bottoms;
    for (const Glyph &g : glyphs)
        if (!stroke(g) && g.box.height() * 4 >= tallest * 3) {
            heights.push_back(g.box.height());
            bottoms.push_back(g.box.bottom() + 1);
        }
    if (heights.empty())
        return QString(glyphs.size(), u'?');
    std::sort(heights.begin(), heights.end());
    std::sort(bottoms.begin(), bottoms.end());
    const double height = heights[heights.size() / 2], baseline = bottoms[bottoms.size() / 2];

    const std::vector<Shape> known = templates(font);
    QString text;
    for (const Glyph &g : glyphs) {
        // A thin stroke taller than any figure character is a border that does not cross the strip.
        if (g.box.height() > height * 1.3 && g.box.width() < height * 0.3)
            continue;
        const Shape s = shapeOf(g, baseline, height);
        double best = 1e9;
        QChar read = u'?';
        for (const Shape &t : known) {
            int differ = 0;
            for (size_t k = 0; k < s.grid.size(); ++k)
                differ += s.grid[k] != t.grid[k];
            const double score = double(differ) / double(s.grid.size())
                + 2 * (std::fabs(s.top - t.top) + std::fabs(s.bottom - t.bottom) + std::fabs(s.width - t.width));
            if (score < best) {
                best = score;
                read = t.character;
            }
        }
        text += best < 0.6 ? read : QChar(u'?');
    }
    return text;
}

} // namespace testsupport
