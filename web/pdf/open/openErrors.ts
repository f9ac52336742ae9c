const MESSAGES: Readonly<Record<string, string>> = {
  NotAPdfError: '請選擇 PDF 檔',
  PasswordException: '這本書有密碼保護，目前還無法開啟',
  InvalidPDFException: '這個檔案無法讀取',
};
const FALLBACK_MESSAGE = '這本書暫時打不開';

/** The reader's text for a failure while opening a PDF, chosen by the error's name. */
export function pdfOpenErrorMessage(error: unknown): string {
  const name = error instanceof Error ? error.name : undefined;
  return (name !== undefined && Object.hasOwn(MESSAGES, name) ? MESSAGES[name] : undefined) ?? FALLBACK_MESSAGE;
}
