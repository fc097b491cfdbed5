#pragma once

#include <QWidget>

class ccCategories : public QWidget
{
    Q_OBJECT

public:
    explicit ccCategories(QWidget* parent = nullptr);
    void Update();
};
