#pragma once

// Gives the application the sheet that its Layout Options command opens.
void KesInstallLayoutOptions();
