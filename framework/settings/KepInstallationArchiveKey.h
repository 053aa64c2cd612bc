#pragma once

// Makes the installation's archive key setting (else the built-in key) the standard key of
// enciphered archives. The program calls it at start; whole programs that only read and
// write files without the installation's settings leave it out and use the built-in key.
void KepUseInstallationArchiveKey();
