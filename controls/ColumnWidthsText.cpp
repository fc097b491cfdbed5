/*
 * Shares a width out among columns in two passes: fixed and percentage entries take theirs first,
 * then the star entries split what is left. Applying a text measures the view's viewport, runs
 * that calculation and hides the columns that come out at zero pixels. Nothing is kept between
 * calls, so a resized view needs the text applied again.
 */
#include "controls/ColumnWidthsText.h"

#include <QHeaderView>
#include <QLocale>
#include <QStringList>
#include <QTableView>
#include <cmath>

QVector<int> ColumnWidthsText::Pixels(const QString& text, int columns, int available)
{
    const QStringList entries = text.split(u',');
    QVector<int> pixels(columns, 0);
    QVector<bool> star(columns, false);
    int used = 0;
    int stars = 0;
    for (int c = 0; c < columns; ++c) {
        const QString entry = c < entries.size() ? entries[c].trimmed() : QStringLiteral("*");
        if (entry == u"*") {
            star[c] = true;
            ++stars;
            continue;
        }
        int px = 0;
        if (entry.endsWith(u'%')) {
            // Shares may carry a fraction ("33.33%"); an empty share is nothing.
            const double share = QLocale::c().toDouble(entry.chopped(1));
            px = static_cast<int>(std::floor(share * available / 100.0));
        } else {
            // Text that cannot be read as a number converts to 0, which hides the column.
            px = static_cast<int>(QLocale::c().toDouble(entry));
        }
        pixels[c] = std::max(px, 0);
        used += pixels[c];
    }
    if (stars > 0) {
        const int rest = std::max(available - used, 0);
        int given = 0;
        int seen = 0;
        for (int c = 0; c < columns; ++c) {
            if (!star[c])
                continue;
            ++seen;
            // The last star takes the division's remainder, so the stars add up to the rest
            // exactly: 100 pixels over three give 33, 33 and 34.
            pixels[c] = (seen == stars) ? rest - given : rest / stars;
            given += pixels[c];
        }
    }
    return pixels;
}

void ColumnWidthsText::Apply(QTableView* view, const QString& text)
{
    if (!view || !view->model())
        return;
    const int columns = view->model()->columnCount();
    view->horizontalHeader()->setMinimumSectionSize(0);
    const QVector<int> pixels = Pixels(text, columns, view->viewport()->width());
    for (int c = 0; c < columns; ++c) {
        if (pixels[c] <= 0) {
            view->setColumnHidden(c, true);
        } else {
            view->setColumnHidden(c, false);
            view->setColumnWidth(c, pixels[c]);
        }
    }
}
