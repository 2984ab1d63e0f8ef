#pragma once

namespace varnholt {

class LineContext;

// The six steps that write the image set into flash through the running flash programmer, in
// this order. Each returns true only when its image was written and closed; on false it has
// logged why. Image files are closed on every path.
bool ProgramPartitionTable(LineContext& context);
bool ProgramBootHeader(LineContext& context);
bool ProgramSecondBoot(LineContext& context);
bool ProgramOemBoot(LineContext& context);
// These two advance the progress bar (37 towards 60, 61 towards 80) and give up on a stop request.
bool ProgramModemSoftware(LineContext& context);
bool ProgramEfs(LineContext& context);

}  // namespace varnholt
