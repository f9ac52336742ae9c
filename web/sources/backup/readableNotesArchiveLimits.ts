/** Bounds of a notes backup, shared by the file choice and the archive module loaded on first need. */
export const archiveByteLimit = 2_097_152;
export const archiveNoteLimit = 1_000;
export const archiveBodyLimit = 12_000;
