#include "paint/Pens.h"

namespace kestrune::paint {

QPen makePen(const QBrush& brush, double width, Qt::PenCapStyle cap, Qt::PenJoinStyle join)
{
    if (!(width > 0))
        return QPen(Qt::NoPen);
    QPen pen(brush, width, Qt::SolidLine, cap, join);
    return pen;
}

} // namespace kestrune::paint
