#pragma once

class QWidget;

// Text boxes that show the start of their text: a box given focus from the keyboard selects
// its text as it always did, but with the cursor at the start, so that a text longer than the
// box shows its beginning rather than its end.
class LineEditStart
{
public:
    // Keeps every text box inside `top` so, and shows the start of what each holds now.
    static void Keep(QWidget* top);
};
