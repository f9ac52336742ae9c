// Which importer reads a file chosen in the add sheet, decided by its name before anything is read.
import { ReadableSourceError } from './readableSourceError';

export type SourceFileKind = 'epub' | 'subtitle';

export const unsupportedFileKindMessage = '不支援這種檔案類型，請選擇 EPUB、SRT 或 VTT 檔案。';

/**
 * ".epub" (any letter case) is an EPUB book; ".srt", ".vtt" and a name without an extension are
 * subtitles (the text then tells SRT from VTT). Any other kind of file is refused as such, so a web
 * page or a document is never read as a subtitle and refused for its timing lines.
 */
export function sourceFileKind(name: string): SourceFileKind {
  const dot = name.lastIndexOf('.');
  if (dot < 0) return 'subtitle';
  const extension = name.slice(dot + 1).toLowerCase();
  if (extension === 'epub') return 'epub';
  if (extension === 'srt' || extension === 'vtt') return 'subtitle';
  throw new ReadableSourceError('unsupported-file-kind', unsupportedFileKindMessage);
}
