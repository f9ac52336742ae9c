import { StrictMode, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { FormulaText } from '../../../web/app/formulas/FormulaText';
import { report } from './events';

declare global {
  interface Window {
    showText(text: string): void;
  }
}

function FormulaPage() {
  const [texts, setTexts] = useState<string[]>([]);
  window.showText = (text) => setTexts((current) => [...current, text]);
  return (
    <main>
      {texts.map((text, index) => (
        <p key={index} className="shown-text">
          <FormulaText text={text} />
        </p>
      ))}
    </main>
  );
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <FormulaPage />
  </StrictMode>,
);
report('ready');
