import { openingCardTitle } from './shellInput';

const steps: [string, string][] = [
  ['讀取書名、頁數與文件結構', '進行中'],
  ['整理目錄與圖表', '接下來'],
  ['尋找閱讀起點', '接下來'],
];

/** The card shown while a PDF is being opened. */
export function OpeningCard({ fileName }: { fileName: string }) {
  return (
    <section className="reader-stage loading-stage" aria-live="polite">
      <div className="import-progress-card">
        <p className="import-progress-kicker">正在開書</p>
        <h1>{openingCardTitle(fileName)}</h1>
        <ol className="import-progress-steps">
          {steps.map(([label, mark], index) => (
            <li key={label} className={index === 0 ? 'is-active' : undefined}>
              <span>{label}</span>
              <span className="import-progress-mark">{mark}</span>
            </li>
          ))}
        </ol>
      </div>
    </section>
  );
}
