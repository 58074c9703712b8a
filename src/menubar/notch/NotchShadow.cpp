/*
 * Fills the shape in black into an alpha-only image with a margin around it, then blurs it with
 * three rounds of horizontal and vertical box blur, which together come close to a Gaussian. The
 * margin is handed back so the caller can place the image that far left of and above the shape.
 */
#include "menubar/notch/NotchShadow.h"

#include <QPainter>

#include <cmath>
#include <vector>

namespace {

// One pass of a box blur of the given radius over rows (or columns) of an 8-bit image.
void boxBlur(uchar* bits, int width, int height, qsizetype stride, int radius, bool horizontal)
{
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    const qsizetype step = horizontal ? 1 : stride;
    // The line is overwritten as it is blurred, and the running sum still needs the old values.
    std::vector<int> source(static_cast<size_t>(length));
    const int window = 2 * radius + 1;
    for (int line = 0; line < lines; ++line) {
        uchar* start = horizontal ? bits + line * stride : bits + line;
        for (int i = 0; i < length; ++i)
            source[static_cast<size_t>(i)] = start[i * step];
        int sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += (i >= 0 && i < length) ? source[static_cast<size_t>(i)] : 0;
        for (int i = 0; i < length; ++i) {
            start[i * step] = static_cast<uchar>(sum / window);
            const int leaving = i - radius;
            const int entering = i + radius + 1;
            if (leaving >= 0)
                sum -= source[static_cast<size_t>(leaving)];
            if (entering < length)
                sum += source[static_cast<size_t>(entering)];
        }
    }
}

} // namespace

QImage NotchShadow::render(const QPainterPath& shape, double blurRadius, qreal devicePixelRatio, int* margin)
{
    const int pad = static_cast<int>(std::ceil(blurRadius * 1.5));
    if (margin)
        *margin = pad;
    const QRectF bounds = shape.boundingRect();
    const QSize logical(static_cast<int>(std::ceil(bounds.width())) + 2 * pad,
                        static_cast<int>(std::ceil(bounds.height())) + 2 * pad);
    QImage image(logical * devicePixelRatio, QImage::Format_Alpha8);
    image.fill(0);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(devicePixelRatio, devicePixelRatio);
        painter.translate(pad - bounds.x(), pad - bounds.y());
        painter.fillPath(shape, Qt::black);
    }
    // Blur radius 18 gives a box radius of 9 at ratio 1; three passes spread the edge by 27,
    // exactly the margin.
    const int boxRadius = std::max(1, static_cast<int>(std::lround(blurRadius / 2 * devicePixelRatio)));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(image.bits(), image.width(), image.height(), image.bytesPerLine(), boxRadius, true);
        boxBlur(image.bits(), image.width(), image.height(), image.bytesPerLine(), boxRadius, false);
    }
    // Set after painting, because the painter was scaled by hand and would otherwise scale twice.
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}
