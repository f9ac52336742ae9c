import { archiveByteLimit } from './readableNotesArchiveLimits';

export const backupFileTooLargeMessage = '筆記備份超過 2 MB，請選取較小的檔案。';

/** The text of a chosen backup file; a file over 2 MiB is refused before anything is read. */
export async function readNotesBackupFile(file: Blob): Promise<string> {
  if (file.size > archiveByteLimit) throw new Error(backupFileTooLargeMessage);
  return file.text();
}
