// Catches any error thrown while rendering the reader and shows a way back instead of a blank window.
import { Component, type ErrorInfo, type ReactNode } from 'react';

interface State {
  error: Error | undefined;
}

export class ReaderErrorBoundary extends Component<{ children?: ReactNode }, State> {
  override state: State = { error: undefined };

  static getDerivedStateFromError(error: unknown): State {
    return { error: error instanceof Error ? error : new Error(String(error)) };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error('Reader crashed while rendering', error, info.componentStack);
  }

  override render(): ReactNode {
    const { error } = this.state;
    if (!error) return this.props.children;
    return (
      <div className="app-error-fallback" role="alert">
        <h1>這一頁暫時打不開</h1>
        <p>重新整理後，再選取一次原檔。</p>
        <button type="button" className="primary-button" onClick={() => window.location.reload()}>
          重新載入
        </button>
        <details>
          <summary>技術細節</summary>
          <pre>{error.message}</pre>
        </details>
      </div>
    );
  }
}
