#pragma once

class QString;
class RecordingJournal;

// Deletes the temporary files that a program of ours, killed while it
// replaced options.xml, left in folder (options.xml.XXXXXX), unless another
// program of ours runs there and may be writing one now. Every running
// program holds its journal until it has written options.xml at its close,
// so a file listed while none holds one is a leftover.
void removeSettingsLeftovers(const QString &folder, const RecordingJournal &journal);
