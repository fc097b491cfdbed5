#pragma once

#include <QWidget>

class ccAcounts : public QWidget
{
    Q_OBJECT

public:
    explicit ccAcounts(QWidget* parent = nullptr);
    void Update();
};
