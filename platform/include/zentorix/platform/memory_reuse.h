#pragma once

namespace zentorix::platform {

// Keeps memory that the program frees for its next allocations instead of
// handing it back to the system. Every page the system hands out afresh
// costs a fault on its first touch; without this, each refill of the list of
// a large phonebook (a few megabytes, freed and made again) paid for every
// page once more. Call first thing in main().
void keepFreedMemoryForReuse();

}  // namespace zentorix::platform
