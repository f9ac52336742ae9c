// Reading an archive file's text: the size is checked before anything is parsed.
import { LearningArchiveError, learningArchiveLimits, utf8Length, type LearningArchive } from './learningArchiveFormat';
import { validateLearningArchive } from './validateLearningArchive';

export function parseLearningArchive(text: unknown): LearningArchive {
  if (typeof text !== 'string' || utf8Length(text) > learningArchiveLimits.maxJsonBytes) {
    throw new LearningArchiveError('檔案太大，無法匯入。');
  }
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    throw new LearningArchiveError('檔案不是有效的 JSON 學習資料。');
  }
  return validateLearningArchive(value);
}
