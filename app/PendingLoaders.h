#pragma once

// Start-up steps whose modules are not part of the program yet.
namespace DBModule {
void UpdatePLYears();
}
